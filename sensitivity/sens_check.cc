#include "sensitivity/sens_check.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "network/columns.h"
#include "network/tables.h"
#include "runner/line_scan.h"
#include "runner/mapped_pages.h"

namespace {

const char kCollectedTable[] = "RESULTS/Sensitivity.dat";

struct Varied {
  std::size_t index;  // parameter column
  std::string name;
  std::unordered_set<std::string> values;  // the values the steady-state table holds for it
  std::string last;  // the value of the row before, which the grid's outer parameters repeat
};

std::vector<Varied> varied_parameters() {
  std::vector<Varied> varied;
  const std::vector<ColumnParameter> columns = parameters_in_column_order();
  for (std::size_t p : varied_parameter_indexes()) varied.push_back({p, columns[p].name, {}, {}});
  return varied;
}

// The words of a line one after the other, split at white space as a stream's >> splits them.
class Words {
 public:
  // The white space of the C locale: blank, \t, \n, \v, \f, \r.
  static bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

  explicit Words(std::string_view line) : at_(line.data()), end_(line.data() + line.size()) {}
  bool next(std::string* word) {
    while (at_ < end_ && is_space(*at_)) ++at_;
    if (at_ == end_) return false;
    const char* begin = at_;
    while (at_ < end_ && !is_space(*at_)) ++at_;
    word->assign(begin, at_);
    return true;
  }

 private:
  const char* at_;
  const char* end_;
};

// Counts the rows of the steady-state table and collects the values of every varied column.
std::int64_t read_steady_states(std::vector<Varied>& varied) {
  std::string value;
  const LineScan scan = scan_lines("RESULTS/SteadyState.dat", [&](std::string_view line) {
    Words fields(line);
    std::size_t column = 0;
    for (Varied& parameter : varied) {
      while (column <= parameter.index && fields.next(&value)) ++column;
      if (column == parameter.index + 1 && value != parameter.last) {
        parameter.values.insert(value);
        parameter.last = value;
      }
    }
    return true;
  });
  return scan.lines;
}

// The steady-state table is the full grid of the varied parameters' values.
bool is_full_grid(std::int64_t rows, const std::vector<Varied>& varied) {
  double grid = 1;
  for (const Varied& parameter : varied) grid *= static_cast<double>(parameter.values.size());
  return grid == static_cast<double>(rows);
}

// SENS sorts the grid by the other varied parameters and then by its own, and writes one line
// per neighbouring pair within a group: each group of n values gives n - 1 lines.
std::int64_t expected_lines(std::int64_t rows, const Varied& parameter) {
  const auto values = static_cast<std::int64_t>(parameter.values.size());
  return values == 0 ? 0 : rows - rows / values;
}

// A line holds the N labels, the largest sensitivity, N sensitivities, the starting set and its
// N steady states, the ending set and its N steady states, in seven TAB-separated blocks.
bool whole_sensitivity_line(std::string_view line, std::size_t parameters, std::size_t nodes) {
  return std::count(line.begin(), line.end(), '\t') == 6 &&
         count_fields(line) == 4 * nodes + 1 + 2 * parameters;
}

// The record SENS keeps: «p» «bytes of the collected table once p's lines were written».
std::vector<std::pair<std::size_t, std::int64_t>> read_record(const std::string& path) {
  std::vector<std::pair<std::size_t, std::int64_t>> ends;
  std::ifstream in(path);
  std::size_t index = 0;
  std::int64_t bytes = 0;
  while (in >> index >> bytes) ends.push_back({index, bytes});
  return ends;
}

// A varied parameter's place in the collected table, when the record has one.
struct Range {
  bool recorded = false;
  std::int64_t from = 0, to = 0;
};

// Each parameter's lines follow those of the one before it, in ascending index.
std::vector<Range> ranges_of(const std::vector<Varied>& varied, const std::string& record,
                             std::int64_t size) {
  const std::vector<std::pair<std::size_t, std::int64_t>> ends = read_record(record);
  std::vector<Range> ranges;
  std::int64_t from = 0;
  for (const Varied& parameter : varied) {
    Range range;
    for (const auto& [index, bytes] : ends)
      if (index == parameter.index) {
        range = {true, std::min(from, size), std::clamp<std::int64_t>(bytes, from, size)};
        from = bytes;
        break;
      }
    ranges.push_back(range);
  }
  return ranges;
}

// The lines of a range: each whole and labelled with the parameter's index (" S[0,«p»]" first).
// The pages passed are given back, so that the check holds a window of every range, not the
// table (ten times the steady-state table).
LineScan scan_range(std::string_view text, std::size_t index) {
  const std::size_t parameters = parameter_count();
  const std::size_t nodes = NODE_NAME.size();
  const std::string label = " S[0," + std::to_string(index) + "]";
  LineScan scan;
  scan.opened = true;
  std::size_t read_to = 0;
  for (std::size_t at = 0; at < text.size();) {
    if (at - read_to >= kMappedWindow) {
      release_mapped_pages(text.data(), read_to, at);
      read_to = at;
    }
    const std::size_t end = text.find('\n', at);
    ++scan.lines;
    if (end == std::string_view::npos) break;
    const std::string_view line = text.substr(at, end - at);
    if (line.substr(0, label.size()) == label && whole_sensitivity_line(line, parameters, nodes))
      ++scan.complete;
    at = end + 1;
  }
  release_mapped_pages(text.data(), read_to, text.size());
  return scan;
}

// The collected table read once, each recorded range scanned by a thread of its own.
struct Collected {
  bool opened = false;
  std::int64_t size = 0;
  std::vector<Range> ranges;
  std::vector<LineScan> scans;
};

Collected scan_collected(const std::vector<Varied>& varied, const std::string& record) {
  Collected collected;
  collected.ranges.resize(varied.size());
  collected.scans.resize(varied.size());
  const int fd = open(kCollectedTable, O_RDONLY);
  if (fd < 0) return collected;
  struct stat info {};
  collected.opened = fstat(fd, &info) == 0;
  collected.size = collected.opened ? info.st_size : 0;
  collected.ranges = ranges_of(varied, record, collected.size);
  void* text = collected.size > 0 ? mmap(nullptr, static_cast<std::size_t>(collected.size),
                                         PROT_READ, MAP_PRIVATE, fd, 0)
                                  : nullptr;
  close(fd);
  if (text == MAP_FAILED) {
    collected.opened = false;
    return collected;
  }
  std::vector<std::thread> workers;
  for (std::size_t k = 0; k < varied.size(); ++k) {
    const Range& range = collected.ranges[k];
    if (!range.recorded) continue;
    const std::string_view part(static_cast<const char*>(text) + range.from,
                                static_cast<std::size_t>(range.to - range.from));
    workers.emplace_back(
        [&collected, &varied, k, part] { collected.scans[k] = scan_range(part, varied[k].index); });
  }
  for (std::thread& worker : workers) worker.join();
  if (text != nullptr) munmap(text, static_cast<std::size_t>(collected.size));
  return collected;
}

// Whether the table of the parameter is whole: every line, as many as the grid gives.
bool whole_table(const Collected& collected, std::size_t k, std::int64_t rows, bool grid,
                 const Varied& parameter) {
  const LineScan& scan = collected.scans[k];
  return collected.ranges[k].recorded && scan.all_complete() &&
         (!grid || scan.lines == expected_lines(rows, parameter));
}

}  // namespace

const char* const kSensitivityRecord = "tmp_sensitivity_lengths";

std::string sensitivity_shortfall() {
  if (!is_executable_file("module_SENS/SENS"))
    return "the sensitivity program SENS was not built: see the compiler's messages above";
  std::vector<Varied> varied = varied_parameters();
  // The collected table of a large screen takes seconds to read: it is read while the
  // steady-state table is.
  Collected collected;
  std::thread scanning([&collected, &varied] {
    collected = scan_collected(varied, std::string("module_SENS/") + kSensitivityRecord);
  });
  const std::int64_t rows = read_steady_states(varied);
  scanning.join();
  if (rows == 0)
    return "RESULTS/SteadyState.dat holds no steady state to compute sensitivities from";
  if (!collected.opened) return std::string("no ") + kCollectedTable + ": see the messages above";
  // Of a table that is no grid (the steady-state module then says what it lacks) only the
  // completeness of the lines is known.
  const bool grid = is_full_grid(rows, varied);
  for (std::size_t k = 0; k < varied.size(); ++k) {
    const Varied& parameter = varied[k];
    if (!collected.ranges[k].recorded)
      return "no table of " + parameter.name + " in " + kCollectedTable +
             ": see the messages above";
    if (!whole_table(collected, k, rows, grid, parameter))
      return std::string(kCollectedTable) + " holds " +
             std::to_string(collected.scans[k].complete) + " complete lines of the " +
             std::to_string(expected_lines(rows, parameter)) + " of " + parameter.name +
             ": see the messages above";
  }
  const std::int64_t end = collected.ranges.empty() ? 0 : collected.ranges.back().to;
  if (collected.size != end)
    return std::string(kCollectedTable) + " holds " + std::to_string(collected.size - end) +
           " bytes after the lines of its tables";
  return "";
}

CollectedTables whole_collected_tables() {
  CollectedTables whole;
  std::vector<Varied> varied = varied_parameters();
  const std::int64_t rows = read_steady_states(varied);
  if (rows == 0 || !is_full_grid(rows, varied)) return whole;
  const Collected collected = scan_collected(varied, kSensitivityRecord);
  for (std::size_t k = 0; k < varied.size(); ++k) {
    if (!whole_table(collected, k, rows, true, varied[k])) break;
    whole.indexes.push_back(varied[k].index);
    whole.ends.push_back(collected.ranges[k].to);
  }
  return whole;
}
