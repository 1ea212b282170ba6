// The generated sensitivity program SENS.cc.
#pragma once

#include <string>

// The compile of SENS.cc, without or with optimisation; the program writes the same bytes
// either way. A screen of kOptimisedSensFromSets sets or more gets the optimised one.
std::string sens_compile_command(bool optimised);
constexpr double kOptimisedSensFromSets = 1e5;

// The text of SENS.cc: the same for every network.
std::string sens_source();

// Writes SENS.cc and starts its compile. The program holds nothing of the network, so it can
// compile while the steady-state solver compiles.
void start_SENS();
// Waits for the compile that start_SENS started.
void finish_SENS();
// Writes SENS.cc and compiles it: start_SENS, then finish_SENS.
void write_SENS();
