/*
 * Turns the global design setting and the network's parameter ranges into the factors, counts and
 * texts of a screen. The factors are worked out anew from the current parameter columns on each
 * call, and the condition count and the check build on them, so the network must be loaded and the
 * design set first. The record functions stand apart: they turn a design into a short text and
 * back, without touching the global.
 */
#include "design/design.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "network/columns.h"
#include "network/exit_status.h"
#include "network/format.h"

ScreenDesign SCREEN_DESIGN;

namespace {

// Beyond this many levels the last one comes from the power instead of the loop.
constexpr double kLevelsWalked = 1e6;

// A number as the enumeration script holds it: six significant digits.
double as_written(double value) { return std::strtod(format_double(value).c_str(), nullptr); }

// Multiplies start by step count - 1 times when there are too many levels to list: 0.1:3:10 has
// five levels, so its last is 0.1·3^4 = 8.1. Both numbers are rounded as written first, to match
// the script's.
double last_level(const std::vector<double>& range) {
  const double count = screened_value_count(range);
  if (count <= kLevelsWalked) return screened_values(range).back();
  return as_written(range[0]) * std::pow(as_written(range[1]), count - 1);
}

}  // namespace

std::vector<Factor> design_factors() {
  std::vector<Factor> factors;
  const std::vector<ColumnParameter> columns = parameters_in_column_order();
  for (std::size_t column = 0; column < columns.size(); ++column) {
    const std::vector<double>& range = *columns[column].range;
    // A varied range can still have a single level: 1:20:10 goes from 1 straight past 10.
    if (!is_varied(range) || screened_value_count(range) < 2) continue;
    // The column counts constant parameters too, so it is not the factor's position in this list.
    factors.push_back({column, columns[column].name, as_written(range[0]), last_level(range)});
  }
  return factors;
}

std::size_t matrices_per_point(std::size_t factors, bool second_order) {
  return 2 + (second_order ? 2 : 1) * factors;
}

double design_conditions() {
  if (SCREEN_DESIGN.sampled)
    return static_cast<double>(SCREEN_DESIGN.points) *
           static_cast<double>(
               matrices_per_point(design_factors().size(), SCREEN_DESIGN.second_order));
  double sets = 1;
  for (const ColumnParameter& p : parameters_in_column_order())
    sets *= screened_value_count(*p.range);
  return sets;
}

// A power of two shares no bit with its predecessor: 16 & 15 is 0, but 12 & 11 is 8. The lower
// bound also keeps out zero and negatives.
bool is_sample_size(std::int64_t points) { return points >= 8 && (points & (points - 1)) == 0; }

std::string sampled_conditions_line() {
  const std::size_t factors = design_factors().size();
  return "Sampled conditions (Sobol', N = " + std::to_string(SCREEN_DESIGN.points) + ", " +
         std::to_string(factors) + (factors == 1 ? " factor" : " factors") +
         (SCREEN_DESIGN.second_order ? ", second order" : "") +
         ") = " + format_double(design_conditions());
}

std::string design_description(const ScreenDesign& design) {
  if (!design.sampled) return "the grid";
  return "the sampled design (Sobol', N = " + std::to_string(design.points) +
         (design.second_order ? ", second order" : "") + ")";
}

std::string design_record(const ScreenDesign& design) {
  if (!design.sampled) return "";
  return "sampled " + std::to_string(design.points) + (design.second_order ? " second-order" : "");
}

// The result is reset first, so an empty record gives the grid. Use it only after true: a bad
// third word is found once the size is already stored.
bool design_from_record(const std::string& record, ScreenDesign* design) {
  *design = ScreenDesign{};
  if (record.empty()) return true;
  std::istringstream in(record);
  std::string kind, order, more;
  long long points = 0;
  if (!(in >> kind >> points) || kind != "sampled" || !is_sample_size(points)) return false;
  design->sampled = true;
  design->points = points;
  if (in >> order) {
    if (order != "second-order" || (in >> more)) return false;
    design->second_order = true;
  }
  return true;
}

Refused check_design() {
  if (!SCREEN_DESIGN.sampled || !design_factors().empty()) return std::nullopt;
  return Refusal{{"---> --sample needs a parameter whose range has more than one level: every "
                  "parameter of this network is constant, nothing to sample. Give one a range "
                  "start:step:stop with stop above start",
                  ""},
                 exit_status::kUsage};
}
