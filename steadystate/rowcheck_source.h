// The generated check and second pass SSCHECK.cc and its compilation.
#pragma once

#include <string>

#include "network/expand.h"

// Writes SSCHECK.cc and starts its compile into SSCHECK: it needs only the
// network, so it can compile while the solver compiles.
void start_SSCHECK();
// Waits for the compile that start_SSCHECK started.
void finish_SSCHECK();
// The command that compiles SSCHECK.cc.
std::string rowcheck_compile_command();
// Writes SSCHECK.cc and compiles it: start_SSCHECK, then finish_SSCHECK.
void write_SSCHECK();

// The whole text of SSCHECK.cc for the network in the tables.
std::string sscheck_source();

// The fillers of steady_state_equations_template() for the network in the tables.
Fillers steady_state_equations_fillers();

// The network-dependent lines of SSCHECK.cc, each ended by "\n".
std::string sscheck_assignments();  // "«name» = param[«c»];" per parameter in column order
std::string sscheck_links();        // "{source, target, inhibits, &alpha, &gamma, &eta}," per term
