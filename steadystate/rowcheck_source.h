// The generated check and second pass SSCHECK.cc and its compilation.
#pragma once

#include <cstdint>
#include <string>

#include "network/expand.h"

// The compile of SSCHECK.cc, with light or full optimisation; the program writes the same bytes
// either way. -Og compiles in two thirds of the time of -O2 and the program runs about 10 %
// slower: while the solver's run is shorter than the compile, which a small screen's is, the
// check waits for its compile. Where the network has a positive circuit every settled row whose
// set may have several steady states is solved again, and a screen of kOptimisedRowCheckFromSets
// sets or more gets -O2; without one a row costs a residual and the eigenvalues of a Jacobian
// (a hundredth of a second for 10^4 rows) and only failed rows are solved again: -O2 from
// kOptimisedPlainRowCheckFromSets sets, where the solver's run hides the longer compile.
std::string rowcheck_compile_command(bool optimised);
constexpr std::int64_t kOptimisedRowCheckFromSets = 10000;
constexpr std::int64_t kOptimisedPlainRowCheckFromSets = 100000;
// Whether the check of a screen of `sets` sets is compiled with -O2.
bool rowcheck_optimised(bool basin_check, std::int64_t sets);
// "g++ -Og -o «program» «program».cc" with GSL, or -O2 when `optimised`: the check's and the
// search's compile.
std::string gsl_program_compile_command(const std::string& program, bool optimised);

// Writes SSCHECK.cc and puts the check built with Pelmarin in place as SSCHECK, or when there is
// none, starts the compile of SSCHECK.cc: it needs only the network, so it can compile while the
// solver compiles.
void start_SSCHECK();
// Waits for the compile that start_SSCHECK started.
void finish_SSCHECK();
// Writes SSCHECK.cc and compiles it: start_SSCHECK, then finish_SSCHECK.
void write_SSCHECK();

// The whole text of SSCHECK.cc for the network in the tables.
std::string sscheck_source();
// The check built with Pelmarin: SSCHECK.cc's text with the network read from
// SSCHECK_network.txt at start, the same for every network.
std::string prebuilt_sscheck_source();

// The fillers of steady_state_equations_template() for the network in the tables.
Fillers steady_state_equations_fillers();

// The network-dependent lines of SSCHECK.cc, each ended by "\n".
std::string sscheck_assignments();  // "«name» = param[«c»];" per parameter in column order
std::string sscheck_links();        // "{source, target, inhibits, &alpha, &gamma, &eta}," per term
