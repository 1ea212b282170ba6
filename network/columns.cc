/*
 * Flattens the per-owner parameter tables into lists in a fixed order and works out which values
 * the screen takes from a range. The lists are all cut by append_slice, and their entries point at
 * the ranges inside the global tables, so a list must not outlive a change to those tables. The
 * range functions read the first three numbers without checking the size, so shorter ranges have
 * to be refused beforehand.
 */
#include "network/columns.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "network/format.h"
#include "network/tables.h"

namespace {

using Names = std::vector<std::vector<std::string>>;
using Ranges = std::vector<std::vector<std::vector<double>>>;

// Appends, for every owner, its parameters at positions [n*from/parts, n*to/parts).
void append_slice(const Names& names, const Ranges& ranges, std::size_t from, std::size_t to,
                  std::size_t parts, std::vector<ColumnParameter>& out) {
  for (std::size_t owner = 0; owner < names.size(); ++owner) {
    const std::size_t n = names[owner].size();
    // Multiplying before dividing makes neighbouring slices share a bound, so no parameter is lost
    // or doubled when n does not divide evenly: 5 names in halves give [0, 2) and [2, 5).
    for (std::size_t j = n * from / parts; j < n * to / parts; ++j)
      out.push_back({names[owner][j], &ranges[owner][j]});
  }
}

}  // namespace

// One node with beta and delta and one link with alpha, gamma and eta come out as alpha, beta,
// delta, gamma, eta. With more links, the first thirds of all of them precede any node parameter.
std::vector<ColumnParameter> parameters_in_column_order() {
  std::vector<ColumnParameter> out;
  append_slice(v2_LINKS_PARNAME, v3_LINKS_PARAMS, 0, 1, 3, out);
  append_slice(v2_NODES_PARNAME, v3_NODES_PARAMS, 0, 1, 2, out);
  append_slice(v2_NODES_PARNAME, v3_NODES_PARAMS, 1, 2, 2, out);
  append_slice(v2_LINKS_PARNAME, v3_LINKS_PARAMS, 1, 2, 3, out);
  append_slice(v2_LINKS_PARNAME, v3_LINKS_PARAMS, 2, 3, 3, out);
  return out;
}

std::size_t parameter_count() {
  std::size_t count = 0;
  for (const auto& names : v2_NODES_PARNAME) count += names.size();
  for (const auto& names : v2_LINKS_PARNAME) count += names.size();
  return count;
}

std::vector<std::size_t> varied_parameter_indexes() {
  std::vector<std::size_t> indexes;
  const std::vector<ColumnParameter> parameters = parameters_in_column_order();
  for (std::size_t p = 0; p < parameters.size(); ++p)
    if (is_varied(*parameters[p].range)) indexes.push_back(p);
  return indexes;
}

std::vector<ColumnParameter> node_parameters() {
  std::vector<ColumnParameter> out;
  append_slice(v2_NODES_PARNAME, v3_NODES_PARAMS, 0, 1, 1, out);
  return out;
}

std::vector<ColumnParameter> link_parameters() {
  std::vector<ColumnParameter> out;
  append_slice(v2_LINKS_PARNAME, v3_LINKS_PARAMS, 0, 1, 1, out);
  return out;
}

std::vector<ColumnParameter> parameters_in_table_order() {
  std::vector<ColumnParameter> out = node_parameters();
  append_slice(v2_LINKS_PARNAME, v3_LINKS_PARAMS, 0, 1, 1, out);
  return out;
}

std::vector<std::string> all_parameter_names() {
  std::vector<std::string> names;
  for (const ColumnParameter& p : parameters_in_table_order()) names.push_back(p.name);
  return names;
}

bool is_varied(const std::vector<double>& range) { return range[2] > range[0]; }

// Not the opposite of is_varied: a stop below the start makes both false.
bool is_constant(const std::vector<double>& range) { return range[2] == range[0]; }

namespace {

// A range's three numbers as the script writes them: six significant digits.
struct ScriptRange {
  double start, step, stop;
};

// Going through the text gives the very doubles the script reads: 1.2345678 becomes 1.23457.
ScriptRange as_the_script_writes(const std::vector<double>& range) {
  return {std::strtod(format_double(range[0]).c_str(), nullptr),
          std::strtod(format_double(range[1]).c_str(), nullptr),
          std::strtod(format_double(range[2]).c_str(), nullptr)};
}

}  // namespace

double screened_value_count(const std::vector<double>& range) {
  if (!is_varied(range)) return 1;
  const auto [start, step, stop] = as_the_script_writes(range);
  const double estimate = std::floor(std::log(stop / start) / std::log(step)) + 1;
  // Written as a negation to catch infinity and NaN too: a step that rounds to 1 has the logarithm
  // 0, and the loop below would never end with it.
  if (!(estimate <= 1e9)) return estimate;
  // The script's factor 1.000000001 reads as the same double as 1 + kStopTolerance.
  const double last = stop * (1 + kStopTolerance);
  double count = 0;
  for (double x = start; x <= last; x *= step) ++count;
  return count;
}

// Has no cap on the count, so a varied range's step must still be above 1 after rounding to six
// digits, which decimals_pass checks. A constant range gives its start unrounded.
std::vector<double> screened_values(const std::vector<double>& range) {
  if (!is_varied(range)) return {range[0]};
  const auto [start, step, stop] = as_the_script_writes(range);
  std::vector<double> values;
  const double last = stop * (1 + kStopTolerance);
  for (double x = start; x <= last; x *= step) values.push_back(x);
  return values;
}

long screened_level(const std::vector<double>& values, double value) {
  constexpr double kSameValue = 1e-6;
  const auto above = std::lower_bound(values.begin(), values.end(), value);
  long best = -1;
  double best_gap = kSameValue;
  // The nearest value is either the first one not below `value` or the one before it. With 1, 2, 4
  // the value 1.999999 is off from 2 by 5e-7 of it and gives 1, while 3 gives -1. The gap is
  // relative, so the values must be positive.
  for (auto it : {above - 1, above}) {
    if (it < values.begin() || it >= values.end()) continue;
    const double gap = std::fabs(value - *it) / *it;
    if (gap <= best_gap) best = it - values.begin(), best_gap = gap;
  }
  return best;
}

// One nonzero value is enough, so {0, 0.5} is a state, but a single NaN or infinity rules the row
// out wherever it stands. An empty row has none.
bool has_steady_state(const std::vector<double>& states) {
  bool any_nonzero = false;
  for (double y : states) {
    if (!std::isfinite(y)) return false;
    any_nonzero = any_nonzero || y != 0;
  }
  return any_nonzero;
}
