/*
 * Reads the tables in RESULTS and the transcript of a PCA back into small summaries. The readers
 * share no state: each opens its own files, by paths relative to the working directory, and goes
 * through them once from top to bottom. A file that cannot be opened gives an empty result rather
 * than an error. Lines are split at TABs into blocks and, within a block, at whitespace into
 * words; lines too short for what a reader needs are passed over. Values to be shown are often
 * kept as the text of the table beside the number used for ranking.
 */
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

// Splits at runs of whitespace, so no word is empty; blocks() below keeps empty ones.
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

// The TAB-separated blocks of a line.
std::vector<std::string> blocks(const std::string& line) {
  // Empty blocks are kept, so positions stay fixed: "1\tsettled\t" gives "1", "settled" and "".
  // Even an empty line gives one block, which is why callers may use front() unchecked.
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    // At the last block `tab` is npos and the length is huge; substr cuts it to the rest of the
    // line.
    out.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return out;
    start = tab + 1;
  }
}

// The lines of a table below its header whose first field is a row number, read in the table's
// order as far as a row asks: the status file or the states file.
class RowLines {
 public:
  // Passes over the header and stops at the first row line. Without the file, pending_ stays -1
  // and lines_of does nothing.
  explicit RowLines(const char* path) : in_(path) {
    std::string header;
    found_ = static_cast<bool>(std::getline(in_, header));
    next();
  }
  bool found() const { return found_; }
  // The lines of `row`, having passed over those of the rows before it.
  template <typename Take>
  void lines_of(long long row, Take take) {
    while (pending_ > 0 && pending_ < row) next();
    // A row may have several lines, or none, when `take` is not called. The line of a later row
    // stays pending until that row is asked for, so rows must be asked for in ascending order:
    // lines passed over cannot be read again.
    while (pending_ == row) {
      take(line_);
      next();
    }
  }

 private:
  // Moves to the next line that starts with a positive number directly followed by a TAB:
  // "7\tsettled" makes 7 pending, while blank lines, "0\t" and "7a\t" are skipped.
  void next() {
    // Stays -1 at the end of the file, which ends both loops of lines_of.
    pending_ = -1;
    while (std::getline(in_, line_)) {
      char* end = nullptr;
      const long long row = std::strtoll(line_.c_str(), &end, 10);
      if (end != line_.c_str() && *end == '\t' && row > 0) {
        pending_ = row;
        return;
      }
    }
  }
  std::ifstream in_;
  bool found_ = false;
  std::string line_;
  long long pending_ = -1;
};

// The parameter index of a line's first label S[node,parameter] of RESULTS/Sensitivity.dat.
std::size_t label_parameter(const std::string& line) {
  // "S[3,12]" gives 12, as strtoul stops at the bracket; a label without a comma gives 0.
  const std::size_t comma = line.find(',');
  return comma == std::string::npos ? 0 : std::strtoul(line.c_str() + comma + 1, nullptr, 10);
}

}  // namespace

// Any other word, also one not in kStatuses, counts as having a steady state.
bool has_no_steady_state(const std::string& status) {
  return status == "oscillation" || status == "unstable-point" || status == "not-converged";
}

// Counts all rows by status, but lists only the first `first` conditions without a steady state.
// The table is read forward alongside the status file, so the listed rows must come in ascending
// order there.
SteadyStateSummary read_steady_states(std::size_t first) {
  SteadyStateSummary summary;
  std::ifstream status("RESULTS/SteadyState_status.dat");
  if (!status) return summary;
  summary.found = true;
  // The known statuses are entered with a count of zero, which fixes their order and keeps those
  // that do not occur.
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
    // An unknown status is added at the end; insert returns a valid iterator even when the vector
    // has moved.
    if (it == summary.statuses.end()) it = summary.statuses.insert(it, {word, 0});
    ++it->second;
    if (!has_no_steady_state(word)) continue;
    ++summary.without;
    // Comes after the counting, so the totals still cover the rows beyond the list.
    if (summary.first_without.size() >= first) continue;
    // The table's rows are read only as far as the last condition listed.
    while (table_row < row && std::getline(table, table_line)) ++table_row;
    ConditionWithout condition;
    condition.row = row;
    condition.status = read.reason.empty() ? word : word + " " + read.reason;
    // Line n of the table is row n, without a header. If the table ends before this row, the
    // condition is listed without parameters.
    if (table_row == row) condition.parameters = fields(blocks(table_line).front());
    summary.first_without.push_back(condition);
  }
  return summary;
}

// Either file alone is enough for a summary; reading from the one that did not open yields no
// lines, and its counts stay as they were.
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
  // Only the line of state 2 counts, so a row with three states is still counted once.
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

// Keeps a list of at most `count` values, sorted by descending magnitude, while it goes through
// the table. One node and parameter may appear several times, from different lines.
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
    // `node` also advances past values that are not finite, so it stays the position of the
    // value's label in the first block.
    for (std::size_t node = 0;; ++node) {
      while (*at == ' ') ++at;
      if (*at == '\0') break;
      const char* word_end = at;
      while (*word_end != ' ' && *word_end != '\0') ++word_end;
      const std::string text(at, word_end);
      at = word_end;
      const double value = std::strtod(text.c_str(), nullptr);
      // Counted but kept out of the ranking, as a NaN has no place in the order of `larger`.
      if (!std::isfinite(value)) {
        ++summary.not_finite;
        continue;
      }
      ++summary.finite;
      // With count 2 and 5 and 3 kept, -3 is passed over, since a tie leaves the earlier value,
      // while -4 goes between them and pushes out 3.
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

// Finds its columns by their names in the header, so their order does not matter. Without node,
// parameter or ST there is no summary; conditions is optional.
GlobalIndices read_global_indices(std::size_t per_node) {
  GlobalIndices summary;
  std::ifstream table("RESULTS/GlobalSensitivity.dat");
  std::string line;
  if (!std::getline(table, line)) return summary;
  const std::vector<std::string> header = blocks(line);
  const auto column = [&](const std::string& name) {
    // A missing name gives header.size(), which the tests below look for.
    return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
  };
  const std::size_t node = column("node"), parameter = column("parameter"), st = column("ST");
  if (node == header.size() || parameter == header.size() || st == header.size()) return summary;
  summary.found = true;
  const std::size_t conditions = column("conditions");
  std::vector<std::vector<std::pair<double, std::pair<std::string, std::string>>>> ranked;
  while (std::getline(table, line)) {
    const std::vector<std::string> cells = blocks(line);
    // After this test every column index found in the header is valid for `cells`.
    if (cells.size() < header.size()) continue;
    if (conditions < header.size() && summary.conditions < 0)
      summary.conditions = std::strtoll(cells[conditions].c_str(), nullptr, 10);
    // A new entry starts whenever the node differs from the row before, so the rows of a node must
    // stand together. `ranked` grows in step with summary.nodes and shares its index.
    if (summary.nodes.empty() || summary.nodes.back().node != cells[node]) {
      summary.nodes.push_back({cells[node], {}});
      ranked.emplace_back();
    }
    double value = std::strtod(cells[st].c_str(), nullptr);
    // A NaN would break the ordering the sort needs. As -1 it ranks behind every index above that,
    // and the cell's own text is still what is shown.
    if (!std::isfinite(value)) value = -1;
    ranked.back().push_back({value, {cells[parameter], cells[st]}});
  }
  for (std::size_t n = 0; n < ranked.size(); ++n) {
    // Parameters with equal indices keep the order of the table.
    std::stable_sort(ranked[n].begin(), ranked[n].end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t k = 0; k < ranked[n].size() && k < per_node; ++k)
      summary.nodes[n].largest.push_back(ranked[n][k].second);
  }
  return summary;
}

// Unlike read_largest_sensitivities, this lets each pair of node and parameter appear once, with
// its largest magnitude over all lines. Memory grows with the number of pairs, not of lines.
LocalSummary read_largest_sensitivity_of_each_pair(std::size_t count) {
  LocalSummary summary;
  std::ifstream table("RESULTS/Sensitivity.dat");
  if (!table) return summary;
  summary.found = true;
  // The largest of each parameter (outer) and node (inner) so far.
  std::vector<std::vector<LocalSensitivity>> best;
  std::string line;
  while (std::getline(table, line)) {
    // Blocks: labels, largest, sensitivities, start set, its states, end set, its states.
    const std::size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
    if (t2 == std::string::npos) continue;
    // The first label gives the parameter for the whole line, so the labels of a line must share
    // it.
    const std::size_t parameter = label_parameter(line.substr(0, t1));
    if (parameter >= best.size()) best.resize(parameter + 1);
    // Taken only after the resize, which may move the inner vectors.
    std::vector<LocalSensitivity>& of = best[parameter];
    const std::size_t t3 = line.find('\t', t2 + 1);
    const std::string values = line.substr(t2 + 1, t3 - t2 - 1);
    const char* at = values.c_str();
    for (std::size_t node = 0;; ++node) {
      while (*at == ' ') ++at;
      if (*at == '\0') break;
      const char* word_end = at;
      while (*word_end != ' ' && *word_end != '\0') ++word_end;
      const char* const word = at;
      at = word_end;
      const double value = std::strtod(word, nullptr);
      if (!std::isfinite(value)) {
        ++summary.not_finite;
        continue;
      }
      ++summary.finite;
      // The entries filled in have an empty text, which marks a pair without a finite value yet.
      // If node 0 is NaN and node 1 finite, entry 0 is such a filler and is left out at the end.
      if (node >= of.size()) of.resize(node + 1, LocalSensitivity{-1, "", node, parameter, {}, {}});
      // The text is tested first because a filler's value of -1 has magnitude 1 and would
      // otherwise turn away a first value of 0.5.
      if (!of[node].text.empty() && std::fabs(value) <= std::fabs(of[node].value)) continue;
      // A candidate: only now is the rest of its line read.
      LocalSensitivity& s = of[node];
      s.value = value;
      s.text.assign(word, word_end);
      s.node = node;
      s.parameter = parameter;
      const std::vector<std::string> parts = blocks(line);
      if (parts.size() >= 6) {
        s.start = fields(parts[3]);
        s.end = fields(parts[5]);
      }
    }
  }
  for (const auto& of : best)
    for (const LocalSensitivity& s : of)
      if (!s.text.empty()) summary.largest.push_back(s);
  // Ties stay in the order of parameter, then node.
  std::stable_sort(summary.largest.begin(), summary.largest.end(),
                   [](const LocalSensitivity& a, const LocalSensitivity& b) {
                     return std::fabs(a.value) > std::fabs(b.value);
                   });
  if (summary.largest.size() > count) summary.largest.resize(count);
  return summary;
}

// Calls `take` for the rows that have all the parameters asked for and `nodes` states; false means
// only that the table could not be opened. The same ScreenedRow is refilled each time, so `take`
// must copy what it wants to keep.
bool for_each_condition(const std::vector<std::size_t>& columns, std::size_t nodes,
                        const std::function<void(const ScreenedRow&)>& take) {
  std::ifstream table("RESULTS/SteadyState.dat");
  if (!table) return false;
  RowLines status("RESULTS/SteadyState_status.dat");
  // A line per stable state; the file is there only when the search answered for every row.
  RowLines states("RESULTS/SteadyState_states.dat");
  std::size_t parameters = 0;
  // Parameters are read from the left up to the highest index: columns {4, 1} need five numbers.
  for (std::size_t column : columns) parameters = std::max(parameters, column + 1);
  ScreenedRow row;
  row.values.resize(columns.size());
  row.states.resize(nodes);
  std::vector<double> fields_read;
  std::string line;
  StatusLine read;
  while (std::getline(table, line)) {
    // Counted before any line can be skipped, so the number still matches the status and states
    // files.
    ++row.row;
    row.status.clear();
    status.lines_of(row.row, [&](const std::string& text) {
      if (read_status_line(text, &read)) row.status = read.status;
    });
    // -1 means there is no states file, 0 that the file has no line for this row.
    row.stable_states = states.found() ? 0 : -1;
    states.lines_of(row.row, [&](const std::string&) { ++row.stable_states; });
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    // The parameters as far as the last one asked for, then the states.
    fields_read.clear();
    const char* at = line.c_str();
    const char* const block_end = at + tab;
    while (fields_read.size() < parameters && at < block_end) {
      char* end = nullptr;
      const double value = std::strtod(at, &end);
      // strtod skips whitespace, TABs included, so it could run on into the states; a number
      // ending beyond the block is refused.
      if (end == at || end > block_end) break;
      fields_read.push_back(value);
      at = end;
    }
    if (fields_read.size() < parameters) continue;
    for (std::size_t k = 0; k < columns.size(); ++k) row.values[k] = fields_read[columns[k]];
    at = line.c_str() + tab + 1;
    std::size_t node = 0;
    for (; node < nodes; ++node) {
      char* end = nullptr;
      row.states[node] = std::strtod(at, &end);
      if (end == at) break;
      at = end;
    }
    // A row with too few states is dropped, as row.states would still hold values of an earlier
    // row.
    if (node < nodes) continue;
    take(row);
  }
  return true;
}

OscillationPeriods read_oscillation_periods() {
  OscillationPeriods periods;
  std::ifstream file("RESULTS/Oscillations.dat");
  if (!file) return periods;
  periods.found = true;
  std::string line;
  // Below the header: row, period (NaN when not measured), the ranges, the note.
  while (std::getline(file, line)) {
    const std::vector<std::string> words = blocks(line);
    // An empty first field has to be caught here: strtoll would stop at its end and let it pass as
    // row 0.
    if (words.size() < 2 || words[0].empty()) continue;
    char* end = nullptr;
    const long long row = std::strtoll(words[0].c_str(), &end, 10);
    // Also drops the header, whose first field is not a number.
    if (*end != '\0') continue;
    periods.rows.push_back({row, std::strtod(words[1].c_str(), nullptr)});
  }
  return periods;
}

// Keeps the pair with the largest finite S2, the first one on a tie. When no row qualifies, the
// result stays as it was constructed.
LargestPair read_largest_pair() {
  LargestPair pair;
  std::ifstream table("RESULTS/GlobalSensitivity_pairs.dat");
  std::string line;
  if (!std::getline(table, line)) return pair;
  const std::vector<std::string> header = blocks(line);
  const auto column = [&](const std::string& name) {
    return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
  };
  const std::size_t node = column("node"), first = column("parameter_1"),
                    second = column("parameter_2"), s2 = column("S2");
  // A missing column has the index header.size(), so testing the largest of the four covers them
  // all.
  if (std::max({node, first, second, s2}) >= header.size()) return pair;
  double largest = -1;
  while (std::getline(table, line)) {
    const std::vector<std::string> cells = blocks(line);
    if (cells.size() < header.size()) continue;
    const double value = std::strtod(cells[s2].c_str(), nullptr);
    if (!std::isfinite(value) || value <= largest) continue;
    largest = value;
    pair = {true, cells[node], cells[first], cells[second], cells[s2]};
  }
  return pair;
}

// The variance of a component is its standard deviation squared, and its share is that over the
// sum: deviations 4 and 3 give 16/25 = 0.64 and 9/25 = 0.36.
std::vector<double> read_pca_variance_shares(const std::string& table) {
  std::ifstream transcript("module_PCA/PCA_" + table + "/runfile_PCA.r.Rout");
  std::string line;
  std::vector<double> variances;
  // "Standard deviations (1, .., p=3):", then lines "[1] 39.09277 32.05552 …" up to a blank one.
  while (std::getline(transcript, line))
    if (line.compare(0, 20, "Standard deviations ") == 0) break;
  while (std::getline(transcript, line) && !line.empty() && line[0] == '[') {
    // Drops the "[1]" R prints before the numbers, which would otherwise stop the extraction at
    // once.
    std::istringstream numbers(line.substr(line.find(']') + 1));
    for (double sdev; numbers >> sdev;) variances.push_back(sdev * sdev);
  }
  double sum = 0;
  for (double v : variances) sum += v;
  // Covers a missing transcript and one without numbers, where the sum is 0, and written this way
  // also a NaN; the division below needs a positive, finite sum.
  if (!(sum > 0) || !std::isfinite(sum)) return {};
  for (double& v : variances) v /= sum;
  return variances;
}
