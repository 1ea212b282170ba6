// The generated check and second pass SSCHECK.cc and its compilation.
#pragma once

#include <cstdint>
#include <string>

#include "network/expand.h"

// The compile of SSCHECK.cc, with light or full optimisation; the program writes the same bytes
// either way. -Og compiles about as fast as no optimisation and runs within about 10 % of -O2
// (no optimisation runs three times slower): on a small screen the compile costs more than the
// check of the rows. A screen of kOptimisedRowCheckFromSets sets or more gets -O2.
std::string rowcheck_compile_command(bool optimised);
constexpr std::int64_t kOptimisedRowCheckFromSets = 20000;
// "g++ -Og -o «program» «program».cc" with GSL, or -O2 when `optimised`: the check's and the
// search's compile.
std::string gsl_program_compile_command(const std::string& program, bool optimised);

// Writes SSCHECK.cc and starts its compile into SSCHECK: it needs only the
// network, so it can compile while the solver compiles.
void start_SSCHECK();
// Waits for the compile that start_SSCHECK started.
void finish_SSCHECK();
// Writes SSCHECK.cc and compiles it: start_SSCHECK, then finish_SSCHECK.
void write_SSCHECK();

// The whole text of SSCHECK.cc for the network in the tables.
std::string sscheck_source();

// The fillers of steady_state_equations_template() for the network in the tables.
Fillers steady_state_equations_fillers();

// The network-dependent lines of SSCHECK.cc, each ended by "\n".
std::string sscheck_assignments();  // "«name» = param[«c»];" per parameter in column order
std::string sscheck_links();        // "{source, target, inhibits, &alpha, &gamma, &eta}," per term
