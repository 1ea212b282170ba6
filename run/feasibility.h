// What a screen will take before the question is asked: its estimated time on the run's CPUs
// and the disk it writes, said in the complexity block.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// "Estimated time ..." and "Disk space ..." lines for the tables' screen. The time comes from
// a short probe of the network's equations on this machine (`probed_sets` integrated at
// `seconds_per_set` each, the share `diverged` of them blowing up in the fixed steps) and from
// the fixed costs of a run.
std::vector<std::string> feasibility_lines(std::size_t probed_sets, double seconds_per_set,
                                           double diverged);

// A duration as a person reads it: "40 s", "12 min", "3.5 h", "2.1 days", "4.4e+07 years".
std::string duration_text(double seconds);

// The seconds a screen of `sets` parameter sets takes, about, when one set costs the solver
// `seconds_per_set` on one core, the share `diverged` of them is solved again by the check of
// the rows, and the solver and the check run on `processes` cores at once.
double estimated_run_seconds(double sets, double seconds_per_set, double diverged,
                             unsigned processes);
