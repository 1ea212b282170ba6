// Joining what the search processes wrote into RESULTS/SteadyState_states.dat
// and RESULTS/Oscillations.dat, in the table's order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// How many capped rows the console names.
constexpr std::size_t kFirstCappedRows = 10;

struct StatesCounts {
  std::int64_t multistable = 0;  // conditions with two or more stable steady states
  std::int64_t oscillating = 0;  // conditions whose status is oscillation
  std::int64_t unmeasured = 0;   // of those, the ones without a measured period
  // conditions whose search stopped at its cap of rounds, the last round still finding states
  std::int64_t capped = 0;
  std::vector<std::int64_t> first_capped;  // the first few of them, counted from 1
};

struct StatesMerge {
  StatesCounts counts;
  // The search processes (from 1) whose answers stop before their last row: killed, or their
  // file could not be written. Then neither table was written.
  std::vector<int> unfinished;
  // The table that could not be written and why; then neither table was written.
  std::string unwritten;
};

// Reads states_CPU1 … states_CPU«processes» (row r from states_CPU«r % processes + 1») for the
// table's `rows` rows and RESULTS/SteadyState_status.dat. With `searched` it writes
// RESULTS/SteadyState_states.dat, one line per stable state of a row; it always writes
// RESULTS/Oscillations.dat, one line per row whose status is oscillation. Both are written
// beside the files they replace, and neither replaces its file unless both were written whole,
// every row with its answer. A process's line "r C" before row r's states counts the row as
// capped.
StatesMerge merge_states(int processes, std::int64_t rows, bool searched);
