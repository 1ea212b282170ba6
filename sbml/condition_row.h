// One condition of a finished screen: a row of the steady-state table.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct ConditionRow {
  std::vector<double> parameters;         // one value per parameter, in column order
  std::vector<std::string> steady_state;  // one per node, as the table writes it
  std::string fault;                      // why the row cannot be had; empty when it was read
};

// Reads row `row` (1-based) of the table at `path`, which must hold
// `parameters` + `nodes` numbers, as the screen of the network in the tables
// wrote it. Reads no further than that row, so a row near the top of a
// large table comes at once.
ConditionRow read_condition_row(const std::string& path, unsigned long long row,
                                std::size_t parameters, std::size_t nodes);
