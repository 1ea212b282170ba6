// Whether the sensitivity module produced everything, read from its files.
#pragma once

#include <string>

// Empty when SENS was built, the process of every varied parameter wrote its
// whole table into module_SENS and RESULTS/Sensitivity.dat holds all their
// lines; otherwise what is missing and where to look.
std::string sensitivity_shortfall();
