#include "steadystate/states_merge.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "network/result_tables.h"
#include "network/tables.h"
#include "runner/replacing_file.h"

namespace {

const char kStatus[] = "RESULTS/SteadyState_status.dat";
const char kStates[] = "RESULTS/SteadyState_states.dat";
const char kOscillations[] = "RESULTS/Oscillations.dat";

// A whole number at the start of `text` (after `at`), the position after it in `at`.
bool read_whole(std::string_view text, std::size_t& at, long long* number) {
  const std::from_chars_result read =
      std::from_chars(text.data() + at, text.data() + text.size(), *number);
  if (read.ec != std::errc()) return false;
  at = static_cast<std::size_t>(read.ptr - text.data());
  return true;
}

// One process's answers, read a line ahead: its lines go up with the row. A last line without
// its line end (a process killed or a disk full while it wrote) is no answer.
class Answers {
 public:
  explicit Answers(const std::string& path) : in_(path) { advance(); }
  // The rest of the next line when it is row r's line of `kind`, consumed; or nothing.
  bool take(std::int64_t r, char kind, std::string* rest) {
    if (!has_ || row_ != r || kind_ != kind) return false;
    rest->assign(line_, head_, std::string::npos);
    advance();
    return true;
  }

 private:
  // "r K…": the row, the kind and where the rest begins
  void advance() {
    has_ = std::getline(in_, line_) && !in_.eof();
    std::size_t at = 0;
    if (!has_ || !read_whole(line_, at, &row_) || at + 2 > line_.size() || line_[at] != ' ') {
      row_ = -1;
      return;
    }
    kind_ = line_[at + 1];
    head_ = at + 2;
  }
  std::ifstream in_;
  std::string line_;
  bool has_ = false;
  long long row_ = -1;
  char kind_ = 0;
  std::size_t head_ = 0;
};

// Appends row r's lines of the states table to `lines` from its answer " n\t state\t state …"
// (each state " y1 y2 …", one value per node), its count in `count`; false when the answer is
// not whole. " -" (a row the search could not read) gives no line.
bool state_lines(std::int64_t r, const std::string& rest, std::string* lines, std::int64_t* count) {
  *count = 0;
  if (rest == " -") return true;
  std::size_t at = rest.find_first_not_of(' ');
  long long n = -1;
  if (at == std::string::npos || !read_whole(rest, at, &n) || n < 0) return false;
  const std::string row = std::to_string(r + 1);
  long long k = 0;
  while (at < rest.size()) {
    if (rest[at] != '\t' || ++k > n) return false;
    const std::size_t end = std::min(rest.find('\t', at + 1), rest.size());
    *lines += row + "\t" + std::to_string(k);
    std::size_t words = 0;
    for (std::size_t word = at + 1; (word = rest.find_first_not_of(' ', word)) < end;) {
      const std::size_t after = std::min(rest.find(' ', word), end);
      lines->append("\t").append(rest, word, after - word);
      ++words;
      word = after;
    }
    if (words != NODE_NAME.size()) return false;
    *lines += "\n";
    at = end;
  }
  *count = n;
  return k == n;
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
  if (rest.empty() || rest[0] != '\t' ||
      static_cast<std::size_t>(std::count(rest.begin(), rest.end(), '\t')) != numbers)
    return std::nullopt;
  return std::to_string(r + 1) + rest + "\t\n";
}

// Whether the next line of the status file ("row\tstatus\treason") says that row r oscillates.
bool oscillates(std::istream& status, std::string& line, std::int64_t r) {
  std::size_t at = 0;
  long long row = 0;
  return std::getline(status, line) && read_whole(line, at, &row) && row == r + 1 &&
         line.compare(at, 13, "\toscillation\t") == 0;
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
  std::string line, rest, lines;
  std::getline(status, line);  // the header
  for (std::int64_t r = 0; r < rows; ++r) {
    const bool oscillating = oscillates(status, line, r);
    if (processes <= 0) continue;
    const std::size_t process = static_cast<std::size_t>(r % processes);
    if (!finished[process]) continue;
    Answers& mine = *answers[process];
    std::int64_t found = 0;
    lines.clear();
    if (searched) {
      if (mine.take(r, 'C', &rest)) {
        if (counts.first_capped.size() < kFirstCappedRows) counts.first_capped.push_back(r + 1);
        ++counts.capped;
      }
      if (!mine.take(r, 'S', &rest) || !state_lines(r, rest, &lines, &found)) {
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
      states->out() << lines;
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
