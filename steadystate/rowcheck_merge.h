// Bringing the verdicts of the check processes into the steady-state table,
// the status file and the list of sets without a steady state.
#pragma once

#include <cstdint>
#include <set>
#include <string>

struct RowCheckCounts {
  std::int64_t settled = 0;  // rows the first pass got right
  std::int64_t solved = 0;   // rows replaced by the second pass
  std::int64_t left = 0;     // sets without a (stable) steady state
  std::int64_t rows() const { return settled + solved + left; }
};

// Reads checked_CPU1 … checked_CPU«processes» (row r from checked_CPU«r % processes + 1»),
// rewrites RESULTS/SteadyState.dat where a row changed, writes
// RESULTS/SteadyState_status.dat (one line per row) and rewrites
// uncomplete_runs.par with every set still without a steady state (removed
// when there is none). A row without a verdict keeps its line.
RowCheckCounts merge_checked_rows(int processes);

// The sets uncomplete_runs.par lists below its header, as the lines of numbers it holds.
std::set<std::string> first_pass_unsettled();
// " p1 … pN" as the solver lists a set: the row up to its TAB without the last blank.
std::string parameter_text(const std::string& row);
// Whether every node value of the row is 0 (a row without its TAB is not).
bool all_zero_state(const std::string& row);
