// Whether the steady-state module produced everything, read from its files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Empty when the solver was built, the enumeration wrote the whole screen to
// the blocks module_SSODE/ParameterBlock_CPU* and RESULTS/SteadyState.dat holds one
// complete line (every parameter and node value, a line end) per set;
// otherwise what is missing and where to look.
std::string steady_state_shortfall();

// The sets of the whole screen: the product of every parameter's number of values.
std::int64_t screened_sets();

// Whether a line of a solver's results (without its line end) is whole: every parameter, the
// TAB, every node value.
bool complete_result_line(std::string_view line);
