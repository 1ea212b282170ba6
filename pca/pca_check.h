// Whether the PCA module produced everything, read from its files.
#pragma once

#include <string>
#include <vector>

// Empty when both R analyses ended with status 0 and each filed its five
// plots in RESULTS/PCA_SteadyState and RESULTS/PCA_Sensitivity, a plot that the
// data cannot give counting as filed when R says why it skipped it; otherwise
// what is missing and where to look, after what the extraction of the tables could not do.
std::string pca_shortfall();

// The plots the analysis of `table` ("SteadyState" or "Sensitivity") skipped,
// in the order R skipped them, each as "biplot.png skipped: why".
std::vector<std::string> pca_skipped_plots(const std::string& table);
