// Whether the steady-state module produced everything, read from its files.
#pragma once

#include <string>

// Empty when the solver was built, the enumeration wrote the whole screen to
// module_SSODE/WholeParameterBlock and RESULTS/SteadyState.dat holds one
// complete line (every parameter and node value, a line end) per set;
// otherwise what is missing and where to look.
std::string steady_state_shortfall();
