// The node columns of both result tables, as the PCA reads them.
#pragma once

#include <string>

// Writes the extraction scripts and makes both tables: one pass over each result table;
// leaves PCA_SteadyState.dat and PCA_Sensitivity.dat.
void extract_PCA_data();
// The same in parts, for a run that does other work meanwhile. start_PCA_steady_state_extraction
// writes the steady-state script and starts it, as soon as the steady-state table is final;
// start_PCA_sensitivity_extraction writes the sensitivity script and starts its pass, made by
// Pelmarin itself on a thread of its own (the same bytes as the script's awk, on the run's
// CPUs); finish_PCA_extraction waits for both.
void start_PCA_steady_state_extraction();
void start_PCA_sensitivity_extraction();
void finish_PCA_extraction();
// What the extraction could not do since start_PCA_steady_state_extraction ("the extraction of
// the steady-state table ended with status 2"), or empty.
std::string pca_extraction_fault();
// Whether the extraction left `table` ("SteadyState" or "Sensitivity") to be streamed from its
// result table, being too large to be read whole: then it wrote no PCA table for it.
bool pca_table_streamed(const std::string& table);

// The generated files, as extract_PCA_data writes them.
// The header line of both tables: the node names, each after one blank.
std::string PCA_data_header_text();
// extract_PCA_data_ss.sh: numbers the steady-state rows that found a steady state.
std::string extract_PCA_data_ss_text();
// extract_PCA_data_sens.sh: numbers every sensitivity row.
std::string extract_PCA_data_sens_text();
