#include "report/results.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "network/result_tables.h"

namespace {

std::vector<std::string> fields(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

// The statuses of the check of the rows, in the order the README explains them; the last three
// but one leave a condition without a steady state.
const char* const kStatuses[] = {"settled",        "solved-again",  "oscillation",
                                 "unstable-point", "not-converged", "unchecked"};

bool has_no_steady_state(const std::string& status) {
  return status == "oscillation" || status == "unstable-point" || status == "not-converged";
}

// The TAB-separated blocks of a line.
std::vector<std::string> blocks(const std::string& line) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return out;
    start = tab + 1;
  }
}

}  // namespace

SteadyStateSummary read_steady_states(std::size_t first) {
  SteadyStateSummary summary;
  std::ifstream status("RESULTS/SteadyState_status.dat");
  if (!status) return summary;
  summary.found = true;
  for (const char* name : kStatuses) summary.statuses.push_back({name, 0});
  std::ifstream table("RESULTS/SteadyState.dat");
  long long row = 0, table_row = 0;
  std::string line, table_line;
  StatusLine read;
  while (std::getline(status, line)) {
    if (!read_status_line(line, &read)) continue;
    row = read.row;
    const std::string& word = read.status;
    auto it = std::find_if(summary.statuses.begin(), summary.statuses.end(),
                           [&](const auto& entry) { return entry.first == word; });
    if (it == summary.statuses.end()) it = summary.statuses.insert(it, {word, 0});
    ++it->second;
    if (!has_no_steady_state(word)) continue;
    ++summary.without;
    if (summary.first_without.size() >= first) continue;
    // The table's rows are read only as far as the last condition listed.
    while (table_row < row && std::getline(table, table_line)) ++table_row;
    ConditionWithout condition;
    condition.row = row;
    condition.status = read.reason.empty() ? word : word + " " + read.reason;
    if (table_row == row) condition.parameters = fields(blocks(table_line).front());
    summary.first_without.push_back(condition);
  }
  return summary;
}

MultistabilitySummary read_multistability() {
  MultistabilitySummary summary;
  std::ifstream states("RESULTS/SteadyState_states.dat");
  std::ifstream oscillations("RESULTS/Oscillations.dat");
  if (!states && !oscillations) return summary;
  summary.found = true;
  std::string line;
  // Below each header: a row's states numbered from 1, so a second state makes it multistable;
  // one line per oscillating row, its note (the last field) empty when its period was measured.
  std::getline(states, line);
  while (std::getline(states, line)) {
    const std::vector<std::string> field = blocks(line);
    if (field.size() > 1 && field[1] == "2") ++summary.multistable;
  }
  std::getline(oscillations, line);
  while (std::getline(oscillations, line)) {
    if (line.empty()) continue;
    ++summary.oscillating;
    if (line.back() != '\t') ++summary.unmeasured;
  }
  return summary;
}

LocalSummary read_largest_sensitivities(std::size_t count) {
  LocalSummary summary;
  std::ifstream table("RESULTS/Sensitivity.dat");
  if (!table) return summary;
  summary.found = true;
  auto larger = [](const LocalSensitivity& a, const LocalSensitivity& b) {
    return std::fabs(a.value) > std::fabs(b.value);
  };
  std::vector<LocalSensitivity>& largest = summary.largest;
  std::string line;
  while (std::getline(table, line)) {
    // Blocks: labels, largest, sensitivities, start set, its states, end set, its states.
    const std::size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
    if (t2 == std::string::npos) continue;
    const std::size_t t3 = line.find('\t', t2 + 1);
    const std::string values = line.substr(t2 + 1, t3 - t2 - 1);
    const char* at = values.c_str();
    std::vector<std::string> labels;
    for (std::size_t node = 0;; ++node) {
      while (*at == ' ') ++at;
      if (*at == '\0') break;
      const char* word_end = at;
      while (*word_end != ' ' && *word_end != '\0') ++word_end;
      const std::string text(at, word_end);
      at = word_end;
      const double value = std::strtod(text.c_str(), nullptr);
      if (!std::isfinite(value)) {
        ++summary.not_finite;
        continue;
      }
      ++summary.finite;
      if (largest.size() >= count && std::fabs(value) <= std::fabs(largest.back().value)) continue;
      // A candidate: only now is the rest of its line read.
      if (labels.empty()) labels = fields(line.substr(0, t1));
      LocalSensitivity s;
      s.value = value;
      s.text = text;
      s.node = node;
      if (node < labels.size()) {
        const std::string& label = labels[node];  // S[node,parameter]
        const std::size_t comma = label.find(',');
        if (comma != std::string::npos)
          s.parameter = std::strtoul(label.c_str() + comma + 1, nullptr, 10);
      }
      const std::vector<std::string> parts = blocks(line);
      if (parts.size() >= 6) {
        s.start = fields(parts[3]);
        s.end = fields(parts[5]);
      }
      largest.insert(std::upper_bound(largest.begin(), largest.end(), s, larger), s);
      if (largest.size() > count) largest.pop_back();
    }
  }
  return summary;
}

GlobalIndices read_global_indices(std::size_t per_node) {
  GlobalIndices summary;
  std::ifstream table("RESULTS/GlobalSensitivity.dat");
  std::string line;
  if (!std::getline(table, line)) return summary;
  const std::vector<std::string> header = blocks(line);
  const auto column = [&](const std::string& name) {
    return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
  };
  const std::size_t node = column("node"), parameter = column("parameter"), st = column("ST");
  if (node == header.size() || parameter == header.size() || st == header.size()) return summary;
  summary.found = true;
  std::vector<std::vector<std::pair<double, std::pair<std::string, std::string>>>> ranked;
  while (std::getline(table, line)) {
    const std::vector<std::string> cells = blocks(line);
    if (cells.size() < header.size()) continue;
    if (summary.nodes.empty() || summary.nodes.back().node != cells[node]) {
      summary.nodes.push_back({cells[node], {}});
      ranked.emplace_back();
    }
    double value = std::strtod(cells[st].c_str(), nullptr);
    if (!std::isfinite(value)) value = -1;
    ranked.back().push_back({value, {cells[parameter], cells[st]}});
  }
  for (std::size_t n = 0; n < ranked.size(); ++n) {
    std::stable_sort(ranked[n].begin(), ranked[n].end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t k = 0; k < ranked[n].size() && k < per_node; ++k)
      summary.nodes[n].largest.push_back(ranked[n][k].second);
  }
  return summary;
}
