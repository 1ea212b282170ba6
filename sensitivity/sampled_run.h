// The global sensitivity step of a sampled design: the indices with their intervals and the
// elementary effects of every node and factor, from RESULTS/SteadyState.dat and
// RESULTS/Sensitivity.dat, into RESULTS/GlobalSensitivity.dat.
#pragma once

#include <string>

#include "sensitivity/global_run.h"

// Reads the tables and writes RESULTS/GlobalSensitivity.dat with the header
// "node\tparameter\tconditions\tS1\tS1_conf\tST\tST_conf\tS1_ln\tS1_ln_conf\tST_ln\tST_ln_conf\t
// mu_star\tmu\tsigma" and, with the pair indices, RESULTS/GlobalSensitivity_pairs.dat with
// "node\tparameter_1\tparameter_2\tS2\tS2_conf\tS2_ln\tS2_ln_conf". The summary's conditions
// are the base points, left_out those left out of the first-order indices of some factor.
GlobalSummary compute_sampled_sensitivity();

// The line that says how many base points the indices left out and why, or empty for none.
std::string sampled_left_out_line(const GlobalSummary& summary);

// Where the bars of the sampled indices are drawn, and the R lines that draw them, run after
// the heatmaps of runfile_GlobalSensitivity.r (which defines `table`, `nodes`, `parameters` and
// `label`): per node S1 and ST of every factor with their 95 % intervals.
extern const char* const kSampledBarsPlot;
std::string sampled_bars_script();
