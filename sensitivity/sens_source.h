// The generated sensitivity program SENS.cc.
#pragma once

// Writes SENS.cc and compiles it.
void write_SENS();
