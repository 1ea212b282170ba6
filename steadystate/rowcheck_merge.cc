#include "steadystate/rowcheck_merge.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "network/result_tables.h"
#include "runner/line_scan.h"
#include "runner/replacing_file.h"

namespace {

const char kTable[] = "RESULTS/SteadyState.dat";
const char kCheckedTable[] = "RESULTS/SteadyState.dat.checked";
const char kStatus[] = "RESULTS/SteadyState_status.dat";
const char kStatusPart[] = "RESULTS/SteadyState_status.dat.part";
const char kUnsettled[] = "uncomplete_runs.par";
const char kUnsettledPart[] = "uncomplete_runs.par.part";

// The header the solver writes above its list of unsettled sets.
const char kUnsettledHeader[] =
    "\n\n WARNING ! Steady state not reached. The variable values were still changing less than "
    "100 iterations before the end. You need to modify tmax and time step (h) in the header file "
    "or change the parameter set.  (This is a pure mathematical problem, the ODE simulation "
    "doesn't reach steady-state with the current parametrization).\n\n"
    "Problems with following parameter sets: \n\n\n";

// The same when some sets oscillate or end on an unstable point: no time of the solver's
// would settle those.
std::string oscillation_header(const RowCheckCounts& counts) {
  const std::int64_t others = counts.left - counts.oscillating - counts.unstable;
  std::vector<std::string> parts;
  const auto of_these = [&parts] { return parts.empty() ? " of these parameter sets" : ""; };
  if (counts.oscillating > 0)
    parts.push_back(std::to_string(counts.oscillating) + of_these() +
                    (counts.oscillating == 1 ? " oscillates" : " oscillate"));
  if (counts.unstable > 0)
    parts.push_back(std::to_string(counts.unstable) + of_these() +
                    (counts.unstable == 1 ? " ends" : " end") + " on an unstable point");
  if (others > 0)
    parts.push_back(std::to_string(others) + (others == 1 ? " has" : " have") +
                    " no stable steady state the check found");
  std::string header = "\n\n WARNING ! Steady state not reached: ";
  for (std::size_t k = 0; k < parts.size(); ++k) header += (k > 0 ? ", " : "") + parts[k];
  header += " (RESULTS/SteadyState_status.dat gives each set's outcome).";
  if (counts.oscillating > 0)
    header +=
        " An oscillating set keeps changing whatever tmax and time step (h): it has no steady "
        "state to reach.";
  if (counts.unstable > 0)
    header +=
        " A set on an unstable point has no stable steady state there: no tmax or time step "
        "(h) makes it one.";
  return header + "\n\nProblems with following parameter sets: \n\n\n";
}

}  // namespace

std::set<std::string> first_pass_unsettled() {
  std::set<std::string> sets;
  std::ifstream in(kUnsettled);
  std::string line;
  while (std::getline(in, line))
    if (line.size() > 1 && line[0] == ' ' &&
        (std::isdigit(static_cast<unsigned char>(line[1])) || line[1] == '-' || line[1] == '.'))
      sets.insert(line);
  return sets;
}

namespace {

struct Verdict {
  std::string outcome = "unchecked";
  std::string fault;
  std::string state;  // " y1 y2 …" of a solved set
};

// A whole number as >> reads it from `at` on: white space, a sign, digits; the next word begins
// right after the digits.
bool read_number(std::string_view text, std::size_t& at, std::int64_t* number) {
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  if (at < text.size() && text[at] == '+') ++at;
  const std::from_chars_result read =
      std::from_chars(text.data() + at, text.data() + text.size(), *number);
  if (read.ec != std::errc()) return false;
  at = static_cast<std::size_t>(read.ptr - text.data());
  return true;
}

// The words of a row after its TAB: its nodes' states.
std::string_view state_part(const std::string& row) {
  const std::size_t tab = row.find('\t');
  return tab == std::string::npos ? std::string_view() : std::string_view(row).substr(tab + 1);
}

// The next verdict of a check process: "r outcome fault[\tstate]" for row r,
// with its line end (a process killed while writing leaves a line without
// one) and, for a solved set, a state of as many numbers as the row has nodes.
// Unchecked otherwise.
Verdict read_verdict(std::istream& checked, std::int64_t row, const std::string& table_row) {
  Verdict verdict;
  std::string line;
  if (!std::getline(checked, line) || checked.eof()) return verdict;
  const std::size_t tab = line.find('\t');
  const std::string_view head = std::string_view(line).substr(0, tab);
  std::size_t at = 0;
  std::int64_t r = -1;
  if (!read_number(head, at, &r) || r != row) return verdict;
  const std::string_view outcome = next_word(head, at), fault = next_word(head, at);
  if (fault.empty()) return verdict;
  const std::string_view state =
      tab == std::string::npos ? std::string_view() : std::string_view(line).substr(tab + 1);
  if (outcome == "solved-again" && word_count(state) != word_count(state_part(table_row)))
    return verdict;
  verdict.outcome = std::string(outcome);
  verdict.fault = std::string(fault);
  verdict.state = std::string(state);
  return verdict;
}

}  // namespace

std::string parameter_text(const std::string& row) {
  std::string text = row.substr(0, row.find('\t'));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool all_zero_state(const std::string& row) {
  const std::size_t tab = row.find('\t');
  if (tab == std::string::npos) return false;
  std::istringstream values(row.substr(tab + 1));
  std::string value;
  while (values >> value)
    if (value != "0") return false;
  return true;
}

namespace {

bool is_without_steady_state(const std::string& outcome) {
  return outcome == "oscillation" || outcome == "unstable-point" || outcome == "not-converged";
}

// " 0 0 …" for the nodes of a row.
std::string zero_state(const std::string& row) {
  std::string zeros;
  for (std::size_t n = word_count(state_part(row)); n > 0; --n) zeros += " 0";
  return zeros;
}

// Puts the finished file `tail` in place of the table's bytes from `offset` on: the rows before
// the first changed one stay where they are. Empty, or why it could not; a table cut by a
// failed append is said so (a resumed run makes it again from the solver's results).
std::string replace_tail(const char* table, std::uint64_t offset, const char* tail) {
  const auto fault = [table](const char* what) {
    return std::string(table) + " cannot be " + what + " (" + std::strerror(errno) + ")";
  };
  std::ifstream in(tail, std::ios::binary);
  if (!in) return fault("replaced");
  if (truncate(table, static_cast<off_t>(offset)) != 0) return fault("replaced");
  errno = 0;
  std::ofstream out(table, std::ios::binary | std::ios::app);
  std::vector<char> buffer(1 << 20);
  while (in && out) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    out.write(buffer.data(), in.gcount());
  }
  out.close();
  if (out.fail() || in.bad()) return fault("written");
  return "";
}

}  // namespace

RowCheckMerge merge_checked_rows(int processes) {
  RowCheckMerge merge;
  RowCheckCounts& counts = merge.counts;
  const std::set<std::string> unsettled_first = first_pass_unsettled();
  std::vector<std::unique_ptr<std::ifstream>> checked;
  for (int k = 1; k <= processes; ++k)
    checked.push_back(std::make_unique<std::ifstream>("checked_CPU" + std::to_string(k)));
  std::vector<bool> finished(processes, true);

  std::ifstream table(kTable);
  // Only the rows from the first changed one on are written again, beside the table, and put in
  // place of its rows from there: a table the check left as it was (most are) costs no second
  // copy on the disk, and one with a changed row near its end little.
  std::optional<ReplacingFile> out;
  std::uint64_t unchanged_bytes = 0;
  const auto write_row = [&](const std::string& written, const std::string& row) {
    if (!out && written == row) {
      unchanged_bytes += row.size() + 1;
      return;
    }
    if (!out) out.emplace(kTable, kCheckedTable);
    out->out() << written << "\n";
  };
  ReplacingFile status(kStatus, kStatusPart);
  std::vector<std::string> still_unsettled;
  status.out() << kStatusHeader << "\n";
  std::string row;
  for (std::int64_t r = 0; std::getline(table, row); ++r) {
    Verdict verdict;
    const int process = processes > 0 ? static_cast<int>(r % processes) : -1;
    if (process >= 0 && finished[process]) {
      verdict = read_verdict(*checked[process], r, row);
      // After a missing verdict the process's later lines belong to no row.
      if (verdict.outcome == "unchecked") finished[process] = false;
    }
    // The set's text, looked up in the first pass's list only for the rows that need it.
    const auto set = [&row] { return parameter_text(row); };
    // A row of zeros is a blow-up unless the solver listed the set as unsettled.
    if (verdict.fault == "zero")
      verdict.fault = unsettled_first.count(set()) ? "not-settled" : "blow-up";

    if (verdict.outcome == "settled") {
      ++counts.settled;
      status.out() << status_line(r + 1, "settled", "") << "\n";
      write_row(row, row);
      continue;
    }
    std::string written;
    if (verdict.outcome == "solved-again") {
      ++counts.solved;
      written = row.substr(0, row.find('\t') + 1) + " " + verdict.state;
      status.out() << status_line(r + 1, "solved-again", verdict.fault) << "\n";
    } else if (is_without_steady_state(verdict.outcome)) {
      ++counts.left;
      if (verdict.outcome == "oscillation") ++counts.oscillating;
      if (verdict.outcome == "unstable-point") ++counts.unstable;
      written = row.substr(0, row.find('\t') + 1) + " " + zero_state(row);
      still_unsettled.push_back(set());
      status.out() << status_line(r + 1, verdict.outcome, verdict.fault) << "\n";
    } else {
      // Not checked (no verdict, or the check could not read the row): the row
      // and the first pass's word on its set stay as they were.
      ++counts.unchecked;
      if (unsettled_first.count(set()) > 0) still_unsettled.push_back(set());
      status.out() << status_line(r + 1, "unchecked", "") << "\n";
      written = row;
    }
    write_row(written, row);
  }
  for (int k = 0; k < processes; ++k)
    if (!finished[k]) merge.unfinished.push_back(k + 1);

  std::optional<ReplacingFile> list;
  if (!still_unsettled.empty()) {
    list.emplace(kUnsettled, kUnsettledPart);
    list->out() << (counts.oscillating + counts.unstable > 0 ? oscillation_header(counts)
                                                             : kUnsettledHeader);
    for (const std::string& set : still_unsettled) list->out() << set << "\n";
  }
  // All or nothing: a table without its status lines, or the reverse, would mislead.
  std::vector<ReplacingFile*> files = {&status};
  if (out) files.push_back(&*out);
  if (list) files.push_back(&*list);
  for (ReplacingFile* file : files)
    if (!file->finish()) {
      merge.unwritten = file->fault();
      return merge;
    }
  for (ReplacingFile* file : files) {
    if (out && file == &*out) {
      const std::string fault = replace_tail(kTable, unchanged_bytes, kCheckedTable);
      if (!fault.empty() && merge.unwritten.empty()) merge.unwritten = fault;
      continue;
    }
    if (!file->replace() && merge.unwritten.empty()) merge.unwritten = file->fault();
  }
  if (!list) std::remove(kUnsettled);
  return merge;
}
