// The page's plots of where in the parameter space things happen, drawn by R from the counts of
// read_landscape: a map of the share of every kind of condition, each node's response, the
// periods. The script and its tables are in module_REPORT, the plots in RESULTS.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "report/landscape.h"

// The kinds of condition a map shows, by their column in module_REPORT/map.tsv.
struct MapKind {
  const char* column;  // several_states, oscillating, without
  const char* title;
};
extern const MapKind kMapKinds[3];

// The plot of each map, response and of the periods.
std::string map_plot(const MapKind& kind);
// RESULTS/Response_«node».png, or for a name of more than 100 characters
// RESULTS/Response_N«index».png (its index in resultmap.txt).
std::string response_plot(std::size_t index, const std::string& node);
extern const char kPeriodsPlot[];
extern const char kLandscapeScript[];

// Whether the map of a kind is drawn: some condition is of that kind (of the search's kind only
// when it answered), and the map of those without a steady state only when some do not
// oscillate (otherwise it is the map of the oscillating ones).
bool map_is_drawn(const StateMap& map, const MapKind& kind);
// Whether a node's response is drawn: some level has a condition with a steady state.
bool response_is_drawn(const Response& response);

// module_REPORT/runfile_page_plots.r for the landscape.
std::string runfile_page_plots_text(const Landscape& land);

// Writes the script and its tables and starts R on them; returns the process, or -1 when there
// is nothing to draw or no shell to run R in.
int start_landscape_plots(const Landscape& land);
// Waits for R; returns its exit status (0 when nothing was started).
int finish_landscape_plots(int process);
