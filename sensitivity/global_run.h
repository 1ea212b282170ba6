// The global sensitivity step of the sensitivity module: variance-based indices and the
// elementary effects of every node and varied parameter from the finished tables, and their
// heatmaps.
#pragma once

#include <cstddef>
#include <string>

// What the computation found, for the plots and the report.
struct GlobalSummary {
  bool varied = false;         // some parameter is varied: there are indices
  std::string shortfall;       // why the tables could not be written, or empty
  std::size_t conditions = 0;  // of the grid
  std::size_t left_out = 0;    // conditions without a steady state or without a row
  int r_status = 0;            // how R ended drawing the heatmaps
  int plotting = -1;           // the process drawing them, until it has been waited for
};

// Reads RESULTS/SteadyState.dat and RESULTS/Sensitivity.dat and writes
// RESULTS/GlobalSensitivity.dat and, for two varied parameters or more,
// RESULTS/GlobalSensitivity_pairs.dat.
GlobalSummary compute_global_sensitivity();
// Writes module_SENS/runfile_GlobalSensitivity.r and runs it in R: the heatmaps
// RESULTS/GlobalSensitivity_ST.png and RESULTS/GlobalSensitivity_S1.png.
void plot_global_sensitivity(GlobalSummary& summary);
// The same in two halves, for a run that does other work meanwhile: start_global_plots writes
// the script and starts R, finish_global_plots waits for it.
void start_global_plots(GlobalSummary& summary);
void finish_global_plots(GlobalSummary& summary);
// Prints "  -> done" when the tables and the plots are there (or nothing is varied, which it
// says), otherwise what is missing, and how many conditions the indices left out. Returns
// whether the step is complete.
bool report_global_sensitivity(const GlobalSummary& summary);

// runfile_GlobalSensitivity.r for a grid of `nodes` × `parameters` cells: the values are
// written in the cells up to 20 × 20.
std::string runfile_GlobalSensitivity_text(std::size_t nodes, std::size_t parameters);
