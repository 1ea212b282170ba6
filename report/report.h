// RESULTS/report.html: one self-contained page of an executed run, written from the network
// tables, the files of RESULTS and what the driver recorded of the run. It knows the result
// files by their documented names only, not how any module makes them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "report/landscape.h"
#include "report/results.h"

// A module of the run as the driver saw it.
struct ModuleRecord {
  std::string name;  // "Steady states", "Sensitivities", "PCA"
  double seconds = 0;
  bool complete = true;
  std::string shortfall;  // what is missing and where to look, for an incomplete module
};

struct RunRecord {
  std::string input_path;
  std::string command_line;
  std::string date;  // when the run began
  int cpus = 1;
  std::vector<ModuleRecord> modules;
  // The plots the analyses skipped, each "biplot.png skipped: why".
  std::vector<std::string> skipped_steady_state, skipped_sensitivity;
  // Why no search for further steady states was made, or empty when one was.
  std::string states_note;
  // What the page shows of RESULTS/Sensitivity.dat, when the driver has read it already; of a
  // large screen the reading takes seconds, which the driver spends while the analyses run.
  std::optional<LocalSummary> local_sensitivities;
  // What the page shows of where in the parameter space things happen, when the driver has
  // counted it already (for the plots it has R draw meanwhile).
  std::optional<Landscape> landscape;
};

// What the page shows of RESULTS/Sensitivity.dat: the largest |S| of each node and parameter,
// and the counts.
LocalSummary read_local_sensitivities();

// The page of the run in the working directory.
std::string report_html(const RunRecord& run);

// Writes report_html into RESULTS/report.html (making RESULTS when a module did not); false,
// after a line saying why, when it could not.
bool write_report(const RunRecord& run);

// The local date and time in ISO 8601 with its offset from UTC, as the page shows dates.
std::string report_date_now();
