#include "network/checks.h"

#include <cmath>
#include <cstddef>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "network/columns.h"
#include "network/decimals.h"
#include "network/format.h"
#include "network/names.h"
#include "network/refusal.h"
#include "network/tables.h"

namespace {

using Names = std::vector<std::vector<std::string>>;
using Ranges = std::vector<std::vector<std::vector<double>>>;

// The parameter sets are written with nine decimals, so a start below this
// would reach the solver as 0, which the zero pass exists to keep out.
constexpr double kSmallestWrittenStart = 0.0000000005;

Refusal parameter_refusal(const std::vector<std::string>& message, const std::string& name,
                          int exit_value) {
  std::vector<std::string> lines = message;
  lines.push_back("Error at " + name);
  return {lines, exit_value};
}

Refused zero_pass(const Names& names, const Ranges& ranges, int exit_value) {
  for (std::size_t owner = 0; owner < names.size() && owner < ranges.size(); ++owner)
    for (std::size_t j = 0; j < names[owner].size() && j < ranges[owner].size(); ++j)
      for (std::size_t n = 0; n < ranges[owner][j].size(); ++n) {
        const double number = ranges[owner][j][n];
        if (number == 0 || (n == 0 && std::fabs(number) < kSmallestWrittenStart))
          return parameter_refusal(
              {"Error !", "Please avoid to set any parameter to zero.",
               "Keep it low but not zero. It messes up with the logarithmic ratios "
               "computed later."},
              names[owner][j], exit_value);
      }
  return std::nullopt;
}

// Every range is screened from start by factors of step up to stop, so a
// start beyond the stop or a step of at most 1 leaves no finite screen.
Refused range_pass(const Names& names, const Ranges& ranges) {
  for (std::size_t owner = 0; owner < names.size() && owner < ranges.size(); ++owner)
    for (std::size_t j = 0; j < names[owner].size() && j < ranges[owner].size(); ++j) {
      const std::vector<double>& range = ranges[owner][j];
      if (range.size() < 3) continue;  // the reader refuses shorter ranges
      const double start = range[0], step = range[1], stop = range[2];
      if (start > stop)
        return parameter_refusal(
            {"Error !", "Wrong parameter starting point, p_start must be smaller than p_stop."},
            names[owner][j], exit_status::kOrder);
      if (!(step > 1))
        return parameter_refusal(
            {"Error !",
             "Chose p_step larger than 1. This is the factor by which the parameter "
             "is increased at every run of the parameter screen."},
            names[owner][j], exit_status::kStep);
      if (!(start > 0) || !(step > 0) || !(stop > 0))
        return parameter_refusal(
            {"Error !", "Wrong parameter starting point, all must be larger than 0."},
            names[owner][j], exit_status::kSign);
    }
  return std::nullopt;
}

Refused repetition_pass(const std::vector<std::string>& all) {
  std::map<std::string, int> count;
  for (const std::string& name : all) ++count[name];
  for (const std::string& name : all)
    if (count[name] > 1)
      return parameter_refusal(
          {"Error !", "Parameter name repeated, give each parameter a different name.",
           "Maybe due to duplicated node or duplicated reaction link."},
          name, exit_status::kRepeatedName);
  return std::nullopt;
}

Refusal reserved_refusal(const std::string& what, const std::string& name,
                         const std::string& reason) {
  return {{"", "Error ! The " + what + " \"" + name + "\" is reserved: " + reason + ".", ""},
          exit_status::kName};
}

bool has_suffix(const std::string& name, const std::string& suffix) {
  return name.size() > suffix.size() &&
         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The names end up as identifiers of the generated programs; a name they
// already use would be confused with it.
Refused reserved_name_pass(const std::vector<std::string>& all) {
  for (const std::string& node : NODE_NAME) {
    const std::string reason = reserved_node_name_reason(node);
    if (!reason.empty()) return reserved_refusal("node name", node, reason);
  }
  const std::set<std::string> present(all.begin(), all.end());
  for (const std::string& name : all) {
    const std::string reason = reserved_parameter_name_reason(name);
    if (!reason.empty()) return reserved_refusal("parameter name", name, reason);
    // The enumeration script holds the range of a varied parameter X in
    // X_start, X_step and X_stop.
    for (const std::string suffix : {"_start", "_step", "_stop"}) {
      if (!has_suffix(name, suffix)) continue;
      const std::string base = name.substr(0, name.size() - suffix.size());
      if (present.count(base) > 0)
        return reserved_refusal(
            "parameter name", name,
            "the screening script holds the range of " + base + " under this name");
    }
  }
  return std::nullopt;
}

// The number of screened values of a varied range times the running product.
double product_of_value_counts(const Ranges& ranges) {
  double product = 1;
  for (const auto& owner : ranges)
    for (const std::vector<double>& range : owner) {
      if (range.size() < 3 || !is_varied(range)) continue;
      ++counter_sensitivity_threads;
      // The enumeration's own tolerance at the stop, so both count the same values.
      const double n = std::floor(
          std::log10(range[2] * (1 + kStopTolerance) / range[0]) / std::log10(range[1]) + 1);
      product *= (n == 0 ? 1 : n);
    }
  return product;
}

}  // namespace

void input_error_check() {
  if (Refused refused = check_input()) refuse(*refused);
}

Refused check_input() {
  if (Refused refused = zero_pass(v2_NODES_PARNAME, v3_NODES_PARAMS, exit_status::kNodeZero))
    return refused;
  if (Refused refused = zero_pass(v2_LINKS_PARNAME, v3_LINKS_PARAMS, exit_status::kLinkZero))
    return refused;
  if (Refused refused = range_pass(v2_NODES_PARNAME, v3_NODES_PARAMS)) return refused;
  if (Refused refused = range_pass(v2_LINKS_PARNAME, v3_LINKS_PARAMS)) return refused;
  if (Refused refused = decimals_pass()) return refused;
  const std::vector<std::string> all = all_parameter_names();
  if (Refused refused = repetition_pass(all)) return refused;
  return reserved_name_pass(all);
}

void calculate_complexity(const std::string& conditions_line) {
  calculate_complexity_to(std::cout, 0, {}, conditions_line);
}

void calculate_complexity_to(std::ostream& out, unsigned sensitivity_threads,
                             const std::vector<std::string>& more,
                             const std::string& conditions_line) {
  out << "*** Screening Complexity Calculation ***" << std::endl;
  const double node_product = product_of_value_counts(v3_NODES_PARAMS);
  const double link_product = product_of_value_counts(v3_LINKS_PARAMS);
  if (conditions_line.empty())
    out << "Total combination of conditions screened = "
        << format_double(node_product * link_product) << std::endl;
  else
    out << conditions_line << std::endl;
  out << "Distributed on " << number_of_CPUs << " CPU cores" << std::endl;
  // The sensitivity program computes every varied parameter on all its threads; without a
  // varied parameter it does not run.
  const int threads = counter_sensitivity_threads == 0 ? 0
                      : sensitivity_threads > 0        ? static_cast<int>(sensitivity_threads)
                                                       : number_of_CPUs;
  out << "Sensitivity analysis threads using " << threads << " CPU cores";
  if (threads != counter_sensitivity_threads)
    out << " for " << counter_sensitivity_threads << " varied parameter"
        << (counter_sensitivity_threads == 1 ? "" : "s");
  out << std::endl;
  for (const std::string& line : more) out << line << std::endl;
  out << std::endl;
}
