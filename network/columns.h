// The parameter column order: the one order in which every list of all
// parameters is written (links' first thirds, nodes' first halves, nodes'
// second halves, links' middle thirds, links' last thirds).
#pragma once

#include <string>
#include <vector>

struct ColumnParameter {
  std::string name;
  const std::vector<double>* range;  // start, step, stop (and any further numbers)
};

// Every parameter of the tables in column order; the position is the parameter index.
std::vector<ColumnParameter> parameters_in_column_order();

// A varied range takes start·step^k up to stop·(1 + kStopTolerance): the
// rounding of the products must not lift the last value out of the screen.
constexpr double kStopTolerance = 1e-9;

// Stop greater than start: the screen takes several values.
bool is_varied(const std::vector<double>& range);
// Stop equal to start: one value for the whole screen.
bool is_constant(const std::vector<double>& range);

// The number of values the enumeration takes for a range: for a varied one its awk loop goes
// from the start by factors of the step while not above stop·(1 + kStopTolerance), with the
// three numbers as the script writes them (six significant digits), so the count is the
// loop's own; 1 for a constant one. Past 1e9 values the count comes from logarithms.
double screened_value_count(const std::vector<double>& range);
