#include "steadystate/states_merge.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "network/result_tables.h"
#include "network/tables.h"
#include "runner/replacing_file.h"

namespace {

const char kStatus[] = "RESULTS/SteadyState_status.dat";
const char kStates[] = "RESULTS/SteadyState_states.dat";
const char kOscillations[] = "RESULTS/Oscillations.dat";

// One process's answers, read a line ahead: its lines go up with the row. A last line without
// its line end (a process killed or a disk full while it wrote) is no answer.
class Answers {
 public:
  explicit Answers(const std::string& path) : in_(path) { advance(); }
  // The rest of the next line when it is row r's line of `kind`, consumed; or nothing.
  bool take(std::int64_t r, char kind, std::string* rest) {
    const std::string head = std::to_string(r) + " " + kind;
    if (!has_ || line_.compare(0, head.size(), head) != 0) return false;
    *rest = line_.substr(head.size());
    advance();
    return true;
  }

 private:
  void advance() { has_ = std::getline(in_, line_) && !in_.eof(); }
  std::ifstream in_;
  std::string line_;
  bool has_ = false;
};

// The fields of `text` split at TABs.
std::vector<std::string> tab_fields(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t tab; (tab = text.find('\t', start)) != std::string::npos; start = tab + 1)
    out.push_back(text.substr(start, tab - start));
  out.push_back(text.substr(start));
  return out;
}

// The words of a state " y1 y2 …" joined by TABs, when they are one per node.
std::optional<std::string> state_fields(const std::string& state, std::size_t nodes) {
  std::string joined;
  std::size_t words = 0, at = 0;
  while ((at = state.find_first_not_of(' ', at)) != std::string::npos) {
    const std::size_t end = state.find(' ', at);
    joined += (words++ == 0 ? "" : "\t") + state.substr(at, end - at);
    at = end;
  }
  if (words != nodes) return std::nullopt;
  return joined;
}

// Row r's lines of the states table from its answer " n\t state\t state …", or nothing when the
// answer is not whole; " -" (a row the search could not read) gives no line.
std::optional<std::string> state_lines(std::int64_t r, const std::string& rest,
                                       std::int64_t* count) {
  *count = 0;
  if (rest == " -") return std::string();
  const std::vector<std::string> fields = tab_fields(rest);
  long long n = -1;
  if (std::sscanf(fields[0].c_str(), " %lld", &n) != 1 ||
      n != static_cast<std::int64_t>(fields.size()) - 1)
    return std::nullopt;
  std::string lines;
  for (long long k = 1; k <= n; ++k) {
    const std::optional<std::string> state =
        state_fields(fields[static_cast<std::size_t>(k)], NODE_NAME.size());
    if (!state) return std::nullopt;
    lines += std::to_string(r + 1) + "\t" + std::to_string(k) + "\t" + *state + "\n";
  }
  *count = n;
  return lines;
}

// Row r's line of the oscillations table from its answer "\tperiod\tmin\tmax…" or " - why"
// (NaN for every number, and why in the note), or nothing when the answer is not whole.
std::optional<std::string> oscillation_line(std::int64_t r, const std::string& rest,
                                            bool* measured) {
  const std::size_t numbers = 1 + 2 * NODE_NAME.size();
  *measured = rest.rfind(" - ", 0) != 0;
  if (!*measured) {
    std::string line = std::to_string(r + 1);
    for (std::size_t k = 0; k < numbers; ++k) line += "\tnan";
    return line + "\t" + rest.substr(3) + "\n";
  }
  if (rest.empty() || rest[0] != '\t' || tab_fields(rest.substr(1)).size() != numbers)
    return std::nullopt;
  return std::to_string(r + 1) + rest + "\t\n";
}

// Whether the next line of the status file says that row r oscillates.
bool oscillates(std::istream& status, std::int64_t r) {
  std::string line;
  StatusLine read;
  return std::getline(status, line) && read_status_line(line, &read) && read.row == r + 1 &&
         read.status == "oscillation";
}

}  // namespace

StatesMerge merge_states(int processes, std::int64_t rows, bool searched) {
  StatesMerge merge;
  StatesCounts& counts = merge.counts;
  std::vector<std::unique_ptr<Answers>> answers;
  for (int k = 1; k <= processes; ++k)
    answers.push_back(std::make_unique<Answers>("states_CPU" + std::to_string(k)));
  std::vector<bool> finished(static_cast<std::size_t>(processes), true);
  std::optional<ReplacingFile> states;
  if (searched) {
    states.emplace(kStates, std::string(kStates) + ".part");
    states->out() << states_header() << "\n";
  }
  ReplacingFile oscillations(kOscillations, std::string(kOscillations) + ".part");
  oscillations.out() << oscillations_header() << "\n";
  std::ifstream status(kStatus);
  std::string header, rest;
  std::getline(status, header);
  for (std::int64_t r = 0; r < rows; ++r) {
    const bool oscillating = oscillates(status, r);
    if (processes <= 0) continue;
    const std::size_t process = static_cast<std::size_t>(r % processes);
    if (!finished[process]) continue;
    Answers& mine = *answers[process];
    std::int64_t found = 0;
    std::optional<std::string> lines = std::string();
    if (searched) {
      lines = mine.take(r, 'S', &rest) ? state_lines(r, rest, &found) : std::nullopt;
      if (!lines) {
        // After a missing answer the process's later lines belong to no row.
        finished[process] = false;
        continue;
      }
    }
    std::optional<std::string> cycle;
    bool measured = true;
    if (mine.take(r, 'O', &rest)) cycle = oscillation_line(r, rest, &measured);
    if (oscillating && !cycle) {
      finished[process] = false;
      continue;
    }
    if (states) {
      states->out() << *lines;
      if (found >= 2) ++counts.multistable;
    }
    if (oscillating) {
      oscillations.out() << *cycle;
      ++counts.oscillating;
      if (!measured) ++counts.unmeasured;
    }
  }
  for (int k = 0; k < processes; ++k)
    if (!finished[static_cast<std::size_t>(k)]) merge.unfinished.push_back(k + 1);
  // Rows without their lines would read as rows without a stable state, or not oscillating.
  if (!merge.unfinished.empty()) return merge;
  // Both or neither: a states table without its oscillations, or the reverse, would mislead.
  std::vector<ReplacingFile*> files = {&oscillations};
  if (states) files.insert(files.begin(), &*states);
  for (ReplacingFile* file : files)
    if (!file->finish()) {
      merge.unwritten = file->fault();
      return merge;
    }
  for (ReplacingFile* file : files)
    if (!file->replace() && merge.unwritten.empty()) merge.unwritten = file->fault();
  return merge;
}
