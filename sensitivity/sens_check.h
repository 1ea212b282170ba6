// Whether the sensitivity module produced everything, read from its files.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Empty when SENS was built, the process of every varied parameter wrote its
// whole table into module_SENS and RESULTS/Sensitivity.dat holds all their
// lines; otherwise what is missing and where to look.
std::string sensitivity_shortfall();

// The column indexes of the varied parameters whose table tmp_sensitivities_par«p» in the
// working directory is whole for RESULTS/SteadyState.dat: every line whole, as many as the grid
// gives.
std::vector<std::size_t> finished_sensitivity_tables();
