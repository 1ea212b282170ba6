// The node columns of both result tables, as the PCA reads them.
#pragma once

#include <string>

// Writes and runs the extraction scripts, one pass over each result table, both at once; leaves
// PCA_SteadyState.dat and PCA_Sensitivity.dat.
void extract_PCA_data();
// The same in two halves, for a run that does other work meanwhile: start_PCA_extraction
// writes the scripts and starts them, finish_PCA_extraction waits for both.
void start_PCA_extraction();
void finish_PCA_extraction();

// The generated files, as extract_PCA_data writes them.
// The header line of both tables: the node names, each after one blank.
std::string PCA_data_header_text();
// extract_PCA_data_ss.sh: numbers the steady-state rows that found a steady state.
std::string extract_PCA_data_ss_text();
// extract_PCA_data_sens.sh: numbers every sensitivity row.
std::string extract_PCA_data_sens_text();
