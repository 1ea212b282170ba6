// The generated sensitivity program SENS.cc.
#pragma once

// Writes SENS.cc and starts its compile. The program holds nothing of the network, so it can
// compile while the steady-state solver compiles.
void start_SENS();
// Waits for the compile that start_SENS started.
void finish_SENS();
// Writes SENS.cc and compiles it: start_SENS, then finish_SENS.
void write_SENS();
