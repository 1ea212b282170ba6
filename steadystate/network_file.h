// The network's equations as a file that the programs built with Pelmarin read at start: the
// solver, the check of the rows and the search for every steady state then hold nothing of the
// network, and a run copies them instead of compiling its own.
#pragma once

#include <string>

#include "network/expand.h"

// The file each prebuilt program reads in its working directory, written beside it.
extern const char* const kSolverNetworkFile;
extern const char* const kCheckNetworkFile;
extern const char* const kStatesNetworkFile;

// The counts of nodes, parameters and Hill terms and whether the network has a positive
// circuit (1 or 0); every term (its source node, the columns of α, γ and η) in the order the
// equations take them, the activations of a node before its inhibitions; then every node (the
// columns of β and δ, its counts of activations and inhibitions).
std::string solver_network_text();

// The C++ lines that read `file` before main into network_N, network_P, network_T,
// network_basin_check, the term_* and node_* columns, and size parameter_value; a file that is
// not a whole network within its bounds ends the program (status 124) with one line.
std::string network_reader_text(const std::string& file);

// The fillers of steady_state_equations_template() for the programs that read the network
// from `file`: the same equations, evaluated through the same Hill terms in the same order.
Fillers read_network_equations_fillers(const std::string& file);

// Writes `network_file` and copies `program` compiled from `source` with `compile` by the build
// of Pelmarin. False when it cannot: then neither is left, and a build's program missing or
// damaged is said in one line on standard output; without a word when nothing is kept at all
// (PELMARIN_COMPILE_CACHE=off).
bool use_prebuilt_program(const std::string& program, const std::string& compile,
                          const std::string& source, const std::string& network_file);
