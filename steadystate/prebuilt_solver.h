// The steady-state solver that holds nothing of the network. Built with Pelmarin from the same
// main program and stepper as the generated SSODE.cc, it reads the network's equations from
// SSODE_network.txt at start and evaluates them with the same operations in the same order, so
// it writes the same bytes. A small screen runs it instead of compiling its own solver: the
// compile is then most of the run.
#pragma once

#include <cstdint>
#include <string>

// The network file the prebuilt solver reads in its working directory.
extern const char* const kSolverNetworkFile;

// The text of the prebuilt solver's source: the same for every network.
std::string prebuilt_ssode_source();

// The network's equations as the prebuilt solver reads them: the counts of nodes, parameters
// and Hill terms, every term (its source node, the columns of α, γ and η) in the order the
// equations take them, then every node (the columns of β and δ, its activations and
// inhibitions).
std::string solver_network_text();

// Whether this screen runs the prebuilt solver: below kCompiledSolverFromSetsPerProcess sets
// a solver process, the compile takes longer than the prebuilt solver loses on the sets.
constexpr std::int64_t kCompiledSolverFromSetsPerProcess = 20000;
bool prebuilt_solver_pays();

// Puts the prebuilt solver into the working directory as SSODE, with SSODE_network.txt beside
// it. False, with a line on standard output saying why, when the build's solver is missing or
// damaged; false without a word when no program is kept at all (PELMARIN_COMPILE_CACHE=off).
bool use_prebuilt_SSODE();
