// Joining what the search processes wrote into RESULTS/SteadyState_states.dat
// and RESULTS/Oscillations.dat, in the table's order.
#pragma once

#include <cstdint>

struct StatesCounts {
  std::int64_t multistable = 0;  // conditions with two or more stable steady states
  std::int64_t oscillating = 0;  // conditions with a period
};

// Reads states_CPU1 … states_CPU«processes» (row r from states_CPU«r % processes + 1»)
// for the table's `rows` rows. With `searched` it writes one line per row into
// RESULTS/SteadyState_states.dat ("-" for a row without an answer); it
// always writes RESULTS/Oscillations.dat, one line per row with a period,
// the row counted from 1.
StatesCounts merge_states(int processes, std::int64_t rows, bool searched);
