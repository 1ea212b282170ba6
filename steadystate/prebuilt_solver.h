// The steady-state solver that holds nothing of the network. Built with Pelmarin from the same
// main program and stepper as the generated SSODE.cc, it reads the network's equations from
// SSODE_network.txt at start and evaluates them with the same operations in the same order, so
// it writes the same bytes. A small screen runs it instead of compiling its own solver: the
// compile is then most of the run.
#pragma once

#include <cstdint>
#include <string>

#include "steadystate/network_file.h"

// The text of the prebuilt solver's source: the same for every network.
std::string prebuilt_ssode_source();

// Whether this screen runs the prebuilt solver: below kCompiledSolverFromSetsPerProcess sets
// a solver process. The prebuilt solver spends 1 to 3 % more time a set than the compiled one
// (18 to 150 microseconds a set, most of it in pow): below some 500,000 sets that is less than
// the compile of the generated one, 0.6 s with -O2.
constexpr std::int64_t kCompiledSolverFromSetsPerProcess = 500000;
bool prebuilt_solver_pays();

// Puts the prebuilt solver into the working directory as SSODE, with SSODE_network.txt beside
// it, as use_prebuilt_program does.
bool use_prebuilt_SSODE();
