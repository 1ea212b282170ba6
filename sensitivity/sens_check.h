// Whether the sensitivity module produced everything, read from its files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The record SENS appends to as it writes RESULTS/Sensitivity.dat: one line «p» «bytes» per
// varied parameter, the table's length once the lines of p were written.
extern const char* const kSensitivityRecord;

// Empty when SENS was built and RESULTS/Sensitivity.dat holds the whole table of every varied
// parameter, in ascending index, at the place module_SENS's record gives it, and nothing
// else; otherwise what is missing and where to look.
std::string sensitivity_shortfall();

// The varied parameters (column indexes, ascending) whose tables RESULTS/Sensitivity.dat holds
// whole from its start, as the record in the working directory places them, every line whole,
// as many as the grid of RESULTS/SteadyState.dat gives; and the table's length after each.
struct CollectedTables {
  std::vector<std::size_t> indexes;
  std::vector<std::int64_t> ends;
};
CollectedTables whole_collected_tables();
