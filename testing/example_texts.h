// Texts of the example network that several tests start from.
#pragma once

#include <string>

// example_input.inp as Pelmarin writes it, its section comments set off by TABs.
extern const char kExampleInputText[];

// The example network without comments, with its own CPU count and beta_A range.
std::string example_input(const std::string& beta_a, int cpus);
