// Whether the PCA module produced everything, read from its files.
#pragma once

#include <string>

// Empty when both R analyses ended with status 0 and each filed its five
// plots in RESULTS/PCA_SteadyState and RESULTS/PCA_Sensitivity; otherwise what
// is missing and where to look.
std::string pca_shortfall();
