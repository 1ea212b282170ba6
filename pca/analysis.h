// The principal component analysis of both tables in R.
#pragma once

#include <string>

// Writes runfile_PCA.r and sets up module_PCA.
void write_runfile_PCA();
// Runs both analyses at the same time and waits for both.
void execute_PCA();
// Moves the plots into RESULTS.
void cleanup_PCA();

// runfile_PCA.r, as write_runfile_PCA writes it.
std::string runfile_PCA_text();
