// Bringing the verdicts of the check processes into the steady-state table,
// the status file and the list of sets without a steady state.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct RowCheckCounts {
  std::int64_t settled = 0;      // rows the first pass got right
  std::int64_t solved = 0;       // rows replaced by the second pass
  std::int64_t left = 0;         // sets without a (stable) steady state
  std::int64_t oscillating = 0;  // of those, the sets that oscillate
  std::int64_t unstable = 0;     // and those whose trajectory ends on an unstable point
  std::int64_t unchecked = 0;    // rows without a whole verdict: nothing is known of them
  std::int64_t rows() const { return settled + solved + left + unchecked; }
};

struct RowCheckMerge {
  RowCheckCounts counts;
  // The check processes (from 1) whose verdicts stop before their last row:
  // killed, or their file could not be written.
  std::vector<int> unfinished;
  // The file that could not be written and why; then no file was replaced.
  std::string unwritten;
};

// Reads checked_CPU1 … checked_CPU«processes» (row r from checked_CPU«r % processes + 1»),
// rewrites RESULTS/SteadyState.dat where a row changed, writes
// RESULTS/SteadyState_status.dat (its header, then one line per row) and rewrites
// uncomplete_runs.par with every set still without a steady state (removed
// when there is none). A row without a whole verdict keeps its line and is
// unchecked; its set stays in uncomplete_runs.par only if the first pass
// listed it. Every file is written beside the one it replaces (of the table,
// its rows from the first changed one on, which then take the place of its
// rows from there), and none is replaced unless all were written.
RowCheckMerge merge_checked_rows(int processes);

// The sets uncomplete_runs.par lists below its header, as the lines of numbers it holds.
std::set<std::string> first_pass_unsettled();
// " p1 … pN" as the solver lists a set: the row up to its TAB without the last blank.
std::string parameter_text(const std::string& row);
// Whether every node value of the row is 0 (a row without its TAB is not).
bool all_zero_state(const std::string& row);
