// Texts of the example network that several tests start from.
#pragma once

// example_input.inp as Pelmarin writes it, its section comments set off by TABs.
extern const char kExampleInputText[];
