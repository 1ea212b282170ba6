// The parameter column order: the one order in which every list of all
// parameters is written (links' first thirds, nodes' first halves, nodes'
// second halves, links' middle thirds, links' last thirds).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct ColumnParameter {
  std::string name;
  const std::vector<double>* range;  // start, step, stop (and any further numbers)
};

// Every parameter of the tables in column order; the position is the parameter index.
std::vector<ColumnParameter> parameters_in_column_order();
// P: how many parameters the tables hold, the width of the parameter block.
std::size_t parameter_count();
// The positions in column order of the varied parameters, ascending.
std::vector<std::size_t> varied_parameter_indexes();

// The nodes' parameters in node order, each node's in its own order.
std::vector<ColumnParameter> node_parameters();
// The links' parameters in link order, each link's in its own order.
std::vector<ColumnParameter> link_parameters();
// The nodes' parameters, then the links': the order of the input file.
std::vector<ColumnParameter> parameters_in_table_order();
// The names of parameters_in_table_order().
std::vector<std::string> all_parameter_names();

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
// The values themselves, ascending, from the same loop (only for a count that fits in memory).
std::vector<double> screened_values(const std::vector<double>& range);

// The position of a screened value among `values` (ascending) as the tables write it, or -1:
// they write nine significant digits of values that the enumeration wrote with nine decimals,
// and neighbouring screened values differ by at least the six-digit step's 1e-5.
long screened_level(const std::vector<double>& values, double value);

// Whether a row's steady states are one: not all 0 (the solver's mark of none) and every value
// a finite number.
bool has_steady_state(const std::vector<double>& states);
