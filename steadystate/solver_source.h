// The generated steady-state solver SSODE.cc and its compile check.
#pragma once

// Writes SSODE.cc, compiles it and warns when the compiler complains.
void write_SSODE();
