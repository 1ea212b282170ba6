// A short measured probe of what one parameter set costs the solver on this machine, for the
// estimate of a screen's time before the question.
#pragma once

#include <cstddef>

struct SolverProbe {
  std::size_t sets = 0;        // the sets integrated
  double seconds_per_set = 0;  // their mean wall time
  double diverged = 0;         // the share of them whose fixed steps blow up (inf or nan)
};

// Integrates the network's equations as the solver does (fixed steps of size 1 from all
// activities 0, up to the same steady-state rule or tmax) for sets drawn from the screen's
// levels, until `budget_seconds` have passed (at least one set). A set that blows up in the
// fixed steps (a decay far beyond the step) is solved again by the check of the rows, at a
// cost of its own.
SolverProbe probe_solver(double budget_seconds);
