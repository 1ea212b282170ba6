#include "run/feasibility.h"

#include <cmath>

#include "network/format.h"
#include "network/tables.h"
#include "run/preflight.h"
#include "run/screen_size.h"
#include "runner/cores.h"

namespace {

// Measured on a screen of 93,639 sets of the example network with three varied parameters,
// on 1 and 8 CPUs: the generated solver, its Hill powers taken once, integrates a set in half
// the probe's time; the check of the rows, the sensitivities and the PCA cost some 15 us a
// set beyond the solver (2.4 s, 1.5 s on 1 CPU; 0.7 s, 0.9 s on 8); copied compiles, launches
// and R's start half a second, a first run's compiles a second more.
constexpr double kSolverShareOfProbe = 0.5;
constexpr double kFixedSeconds = 1.5;
constexpr double kAnalysisSecondsPerSet = 1.5e-5;
// A set that blows up in the fixed steps is solved again with an adaptive or stiff stepper:
// 21,161 of 42,336 sets with decay constants from 0.1 to 20 took 1.5 to 2.4 s more on 8 CPUs.
constexpr double kSolvedAgainSecondsPerSet = 0.6e-3;

std::string rounded(double value) {
  return format_double(value < 10 ? std::round(value * 10) / 10 : std::round(value));
}

}  // namespace

std::string duration_text(double seconds) {
  if (seconds < 90) return rounded(seconds) + " s";
  if (seconds < 90 * 60) return rounded(seconds / 60) + " min";
  if (seconds < 48 * 3600) return rounded(seconds / 3600) + " h";
  if (seconds < 365 * 86400.0) return rounded(seconds / 86400) + " days";
  return rounded(seconds / (365.25 * 86400)) + " years";
}

double estimated_run_seconds(double sets, double seconds_per_set, double diverged,
                             unsigned processes) {
  const double cores = processes > 0 ? processes : 1;
  return kFixedSeconds +
         sets * (kSolverShareOfProbe * seconds_per_set + diverged * kSolvedAgainSecondsPerSet) /
             cores +
         sets * kAnalysisSecondsPerSet;
}

std::vector<std::string> feasibility_lines(std::size_t probed_sets, double seconds_per_set,
                                           double diverged) {
  const ScreenSize size = estimate_screen_size();
  const unsigned processes = run_threads();
  const double seconds = estimated_run_seconds(size.sets, seconds_per_set, diverged, processes);
  std::vector<std::string> lines = {
      "Estimated time on " + std::to_string(processes) + " CPU cores: about " +
      duration_text(seconds) + " (an estimate from " + std::to_string(probed_sets) +
      " sets of the network's equations integrated here; each set's dynamics decide)"};
  const std::string disk = disk_line(size.bytes);
  if (!disk.empty()) lines.push_back(disk);
  return lines;
}
