/*
 * Hands networks and their parameter values to a Python script as JSON on standard input and turns
 * the lines it prints back into numbers. model_json leaves its object open, so that
 * scipy_reference can append the question and further members before closing it, while
 * scipy_multistart closes each set and joins them in one array. Both go through run_script, whose
 * empty answer on a failure becomes an empty result.
 */
#include "testing/scipy_reference.h"

#include <cstdio>

#include "testing/helpers.h"

namespace {

// Seventeen significant digits bring a double back unchanged from its text, so the script works on
// the same values as the caller.
std::string number(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// Picks values by column index: columns 2 and 0 of the values 5, 6, 7 give [7,5].
std::string numbers(const std::vector<int>& columns, const std::vector<double>& p) {
  std::string text;
  for (std::size_t k = 0; k < columns.size(); ++k) text += (k ? "," : "") + number(p[columns[k]]);
  return "[" + text + "]";
}

}  // namespace

namespace {

// The model's set `p` as the script reads it, without the closing brace.
std::string model_json(const ReferenceModel& model, const std::vector<double>& p) {
  std::string links;
  for (const ReferenceLink& l : model.links)
    links += std::string(links.empty() ? "" : ",") + "[" + std::to_string(l.source) + "," +
             std::to_string(l.target) + "," + (l.inhibits ? "true" : "false") + "," +
             number(p[l.alpha]) + "," + number(p[l.gamma]) + "," + number(p[l.eta]) + "]";
  return "{\"beta\":" + numbers(model.beta, p) + ",\"delta\":" + numbers(model.delta, p) +
         ",\"links\":[" + links + "]";
}

// The script's printed lines for `json`; empty when it failed.
std::vector<std::string> run_script(const std::string& json) {
  // Debian's python3, which python3-numpy and python3-scipy install into
  const RunResult run =
      run_program("/usr/bin/python3 " +
                      shell_quote(std::string(PELMARIN_SOURCE_DIR) + "/testing/steady_states.py"),
                  json);
  if (run.status != 0) return {};
  return split_lines(run.out);
}

}  // namespace

std::vector<std::vector<double>> scipy_reference(const ReferenceModel& model,
                                                 const std::vector<double>& p,
                                                 const std::string& ask, const std::string& more) {
  std::string json = model_json(model, p) + ",\"ask\":\"" + ask + "\"";
  if (!more.empty()) json += "," + more;
  std::vector<std::vector<double>> lines;
  for (const std::string& line : run_script(json + "}")) lines.push_back(line_numbers(line));
  return lines;
}

std::vector<std::vector<std::vector<double>>> scipy_multistart(
    const ReferenceModel& model, const std::vector<std::vector<double>>& sets) {
  std::string json;
  for (const std::vector<double>& p : sets)
    json += (json.empty() ? "" : ",") + model_json(model, p) + "}";
  std::vector<std::vector<std::vector<double>>> states;
  for (const std::string& line : run_script("{\"sets\":[" + json + "],\"ask\":\"multistart\"}")) {
    // A line starting with "set " opens a new list and the lines after it are that set's states,
    // so a set without states keeps an empty list.
    if (line.rfind("set ", 0) == 0)
      states.emplace_back();
    else if (!states.empty())
      states.back().push_back(line_numbers(line));
  }
  // Lists are matched to sets by position alone, so a differing count discards the whole answer.
  if (states.size() != sets.size()) return {};
  return states;
}
