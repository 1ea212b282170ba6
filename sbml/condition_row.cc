/*
 * Takes one line of a whitespace-separated table and splits it into parameter values and
 * steady-state texts. The checks run from missing file to missing row, wrong field count and
 * unreadable field; the first that fails sets the fault and returns. Both vectors are filled only
 * after the last check, so a result with a fault carries no values.
 */
#include "sbml/condition_row.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string row_count_text(unsigned long long rows) {
  return std::to_string(rows) + (rows == 1 ? " row" : " rows");
}

// The whole field as a finite number, or false.
bool read_number(const std::string& field, double& value) {
  // strtod reports a range error through errno but does not clear it, so an older error would
  // otherwise reject a good field.
  errno = 0;
  char* end = nullptr;
  value = std::strtod(field.c_str(), &end);
  // Refuses an empty field, trailing characters as in "1.5x", overflow as in 1e999, and the "nan"
  // and "inf" that strtod accepts.
  return end != field.c_str() && *end == '\0' && errno == 0 && std::isfinite(value);
}

}  // namespace

ConditionRow read_condition_row(const std::string& path, unsigned long long row,
                                std::size_t parameters, std::size_t nodes) {
  ConditionRow result;
  std::ifstream table(path);
  if (!table) {
    result.fault = "There is no " + path +
                   " to take the condition from: run the screen first (answer E), or give no "
                   "ROW for the start values of the ranges.";
    return result;
  }
  std::string line;
  // Stays below row only when the table ends early, and is then the number of rows the message
  // reports.
  unsigned long long read = 0;
  while (read < row && std::getline(table, line)) ++read;
  if (read < row) {
    result.fault =
        path + " has " + row_count_text(read) + "; there is no row " + std::to_string(row) + ".";
    return result;
  }
  const std::string where = "Row " + std::to_string(row) + " of " + path;
  std::istringstream fields(line);
  std::vector<std::string> texts;
  for (std::string field; fields >> field;) texts.push_back(field);
  if (texts.size() != parameters + nodes) {
    result.fault = where + " holds " + std::to_string(texts.size()) + " numbers; the network has " +
                   std::to_string(parameters) + " parameters and " + std::to_string(nodes) +
                   " nodes: the table is cut short or comes from another input file.";
    return result;
  }
  std::vector<double> values;
  for (const std::string& text : texts) {
    double value = 0;
    if (!read_number(text, value)) {
      result.fault = where + " holds \"" + text + "\", which is no number.";
      return result;
    }
    values.push_back(value);
  }
  // The node columns were parsed only as a check; their original texts are kept, so no digit
  // changes.
  result.parameters.assign(values.begin(), values.begin() + parameters);
  result.steady_state.assign(texts.begin() + parameters, texts.end());
  return result;
}
