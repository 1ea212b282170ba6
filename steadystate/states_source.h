// The generated search for every steady state, STATES.cc, and its compilation.
#pragma once

#include <string>

// The whole text of STATES.cc for the network in the tables.
std::string states_source();

// Writes STATES.cc and starts its compile into STATES (beside the other
// compiles), when the network can have several steady states or oscillate;
// otherwise does nothing.
void start_STATES();
// Waits for the compile that start_STATES started.
void finish_STATES();
// Stops the compile that start_STATES started, when the run does not need STATES after all.
void cancel_STATES();
// The command that compiles STATES.cc.
std::string states_compile_command();
