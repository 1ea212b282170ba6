/*
 * Hands one parameter set to a Python script as JSON on its standard input and parses the numbers
 * it prints. The model's column indices are resolved here, so the script receives values and needs
 * no knowledge of the table's columns.
 */
#include "testing/scipy_reference.h"

#include <cstdio>

#include "testing/helpers.h"

namespace {

std::string number(double v) {
  char text[40];
  // Seventeen significant digits bring a double back unchanged, so both sides compute with
  // identical parameters.
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

std::string numbers(const std::vector<int>& columns, const std::vector<double>& p) {
  std::string text;
  // Columns {0, 2} of the values 0.5, 9, 1 give [0.5,1]; no columns give [].
  for (std::size_t k = 0; k < columns.size(); ++k) text += (k ? "," : "") + number(p[columns[k]]);
  return "[" + text + "]";
}

}  // namespace

std::vector<std::vector<double>> scipy_reference(const ReferenceModel& model,
                                                 const std::vector<double>& p,
                                                 const std::string& ask) {
  std::string links;
  for (const ReferenceLink& l : model.links)
    links += std::string(links.empty() ? "" : ",") + "[" + std::to_string(l.source) + "," +
             std::to_string(l.target) + "," + (l.inhibits ? "true" : "false") + "," +
             number(p[l.alpha]) + "," + number(p[l.gamma]) + "," + number(p[l.eta]) + "]";
  const std::string json = "{\"beta\":" + numbers(model.beta, p) +
                           ",\"delta\":" + numbers(model.delta, p) + ",\"links\":[" + links +
                           "],\"ask\":\"" + ask + "\"}";
  // Debian's python3, which python3-numpy and python3-scipy install into
  const RunResult run =
      run_program("/usr/bin/python3 " +
                      shell_quote(std::string(PELMARIN_SOURCE_DIR) + "/testing/steady_states.py"),
                  json);
  std::vector<std::vector<double>> lines;
  if (run.status != 0) return lines;
  // A printed line without a leading number still takes its place, as an empty vector.
  for (const std::string& line : split_lines(run.out)) lines.push_back(line_numbers(line));
  return lines;
}
