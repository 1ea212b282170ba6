#include "network/decimals.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "network/columns.h"
#include "network/format.h"
#include "network/refusal.h"

namespace {

// Values beyond this many are not looked at: such a screen is impractical
// whatever its digits.
constexpr long kMostValuesChecked = 1000000;

// From 5e-7 on, the half unit of the ninth decimal is at most 0.1 %.
constexpr double kSmallestCarried = 5e-7;

// A number as the enumeration writes it ("%.9f"), read back.
double as_written(double value) {
  char text[512];
  std::snprintf(text, sizeof text, "%.9f", value);
  return std::strtod(text, nullptr);
}

std::string written_text(double value) {
  char text[512];
  std::snprintf(text, sizeof text, "%.9f", value);
  return text;
}

// The enumeration takes its numbers from the script, where they stand as
// format_double writes them.
double as_scripted(double value) { return std::strtod(format_double(value).c_str(), nullptr); }

// The smallest start from which every value is carried and neighbouring
// values (a factor `step` apart) are written apart, rounded up to two digits.
double smallest_working(double step, bool varied) {
  double smallest = kSmallestCarried;
  if (varied) smallest = std::fmax(smallest, 2e-9 / (step - 1));
  const double unit = std::pow(10, std::floor(std::log10(smallest)) - 1);
  return std::ceil(smallest / unit - 1e-9) * unit;
}

Refusal decimals_refusal(const ColumnParameter& p, const std::string& what, double step,
                         bool varied) {
  return {{"Error !", "The parameter sets are written with 9 decimals, " + what + ".",
           "The smallest value that works for this range is " +
               format_double(smallest_working(step, varied)) + ".",
           "Error at " + p.name},
          exit_status::kDecimals};
}

std::string ten_digits(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

Refused check_range(const ColumnParameter& p) {
  const std::vector<double>& range = *p.range;
  if (range.size() < 3) return std::nullopt;
  const double start = as_scripted(range[0]), step = as_scripted(range[1]);
  const double stop = as_scripted(range[2]);
  const bool varied = is_varied(range);
  // A step the script writes as 1 would never reach the stop.
  if (varied && !(step > 1))
    return Refusal{{"Error !",
                    "The screening script writes numbers with 6 significant digits, so the step " +
                        ten_digits(range[1]) + " would be taken as " + format_double(step) + ".",
                    "The smallest step that works is 1.00001.", "Error at " + p.name},
                   exit_status::kDecimals};
  double value = start, previous = 0;
  for (long n = 0; n < kMostValuesChecked; ++n) {
    const double written = as_written(value);
    if (!(std::fabs(written - value) <= 1e-3 * value))
      return decimals_refusal(
          p, format_double(value) + " would be written as " + written_text(value), step, varied);
    if (n > 0 && written == as_written(previous))
      return decimals_refusal(p,
                              format_double(previous) + " and " + format_double(value) +
                                  " would both be written as " + written_text(value),
                              step, varied);
    if (!varied) return std::nullopt;
    previous = value;
    value *= step;
    if (!(value <= stop * (1 + kStopTolerance))) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

Refused decimals_pass() {
  for (const ColumnParameter& p : parameters_in_column_order())
    if (Refused refused = check_range(p)) return refused;
  return std::nullopt;
}
