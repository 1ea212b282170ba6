#include "sensitivity/sens_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "network/columns.h"
#include "network/tables.h"
#include "runner/line_scan.h"

namespace {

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

std::string table_path(const Varied& parameter, const std::string& dir = "module_SENS/") {
  return dir + "tmp_sensitivities_par" + std::to_string(parameter.index);
}

LineScan scan_table(const std::string& path) {
  const std::size_t parameters = parameter_count();
  const std::size_t nodes = NODE_NAME.size();
  return scan_lines(
      path, [&](std::string_view line) { return whole_sensitivity_line(line, parameters, nodes); });
}

// Every table scanned, by as many threads as there are tables and cores.
std::vector<LineScan> scan_tables(const std::vector<std::string>& paths) {
  std::vector<LineScan> scans(paths.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t k; (k = next++) < paths.size();) scans[k] = scan_table(paths[k]);
  };
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> workers;
  for (std::size_t w = 1; w < std::min(cores, paths.size()); ++w) workers.emplace_back(work);
  work();
  for (std::thread& worker : workers) worker.join();
  return scans;
}

// Whether the bytes from `offset` of the open file equal those of the file at `path`, to its end.
bool holds_at(int collected, off_t offset, const std::string& path) {
  const int table = open(path.c_str(), O_RDONLY);
  if (table < 0) return true;  // a table that is not there adds nothing to the collected one
  std::vector<char> want(1 << 20), have(1 << 20);
  bool same = true;
  for (;;) {
    const ssize_t n = read(table, want.data(), want.size());
    if (n <= 0) {
      same = n == 0;
      break;
    }
    ssize_t got = 0;
    while (got < n) {
      const ssize_t r =
          pread(collected, have.data() + got, static_cast<std::size_t>(n - got), offset + got);
      if (r <= 0) break;
      got += r;
    }
    if (got != n || std::memcmp(want.data(), have.data(), static_cast<std::size_t>(n)) != 0) {
      same = false;
      break;
    }
    offset += n;
  }
  close(table);
  return same;
}

// RESULTS/Sensitivity.dat must be the tables one after the other, in ascending index: as long
// as they are together, and each table at its place, all compared at once.
bool collected_completely(const std::vector<std::string>& paths) {
  const int collected = open("RESULTS/Sensitivity.dat", O_RDONLY);
  if (collected < 0) return false;
  std::vector<off_t> offsets = {0};
  for (const std::string& path : paths) {
    struct stat info {};
    offsets.push_back(offsets.back() + (stat(path.c_str(), &info) == 0 ? info.st_size : 0));
  }
  struct stat info {};
  bool same = fstat(collected, &info) == 0 && info.st_size == offsets.back();
  if (same) {
    std::vector<char> equal(paths.size(), 0);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
      for (std::size_t k; (k = next++) < paths.size();)
        equal[k] = holds_at(collected, offsets[k], paths[k]);
    };
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> workers;
    for (std::size_t w = 1; w < std::min(cores, paths.size()); ++w) workers.emplace_back(work);
    work();
    for (std::thread& worker : workers) worker.join();
    same = std::all_of(equal.begin(), equal.end(), [](char e) { return e != 0; });
  }
  close(collected);
  return same;
}

}  // namespace

std::string sensitivity_shortfall() {
  if (!is_executable_file("module_SENS/SENS"))
    return "the sensitivity program SENS was not built: see the compiler's messages above";
  std::vector<Varied> varied = varied_parameters();
  // The tables of large screens take seconds each to read: they are read at the same time, and
  // the collected table compared with them meanwhile.
  std::vector<std::string> paths;
  for (const Varied& parameter : varied) paths.push_back(table_path(parameter));
  bool collected = false;
  std::thread comparing([&collected, paths] { collected = collected_completely(paths); });
  std::vector<LineScan> tables;
  std::thread scanning([&tables, &paths] { tables = scan_tables(paths); });
  const std::int64_t rows = read_steady_states(varied);
  scanning.join();
  comparing.join();
  if (rows == 0)
    return "RESULTS/SteadyState.dat holds no steady state to compute sensitivities from";
  // Of a table that is no grid (the steady-state module then says what it lacks) only the
  // completeness of the lines is known.
  const bool grid = is_full_grid(rows, varied);
  for (std::size_t k = 0; k < varied.size(); ++k) {
    const Varied& parameter = varied[k];
    const std::string& path = paths[k];
    const LineScan& table = tables[k];
    if (!table.opened)
      return "no table of " + parameter.name + " (" + path +
             "): its process did not run, see the messages above";
    const std::int64_t expected = expected_lines(rows, parameter);
    if (!table.all_complete() || (grid && table.lines != expected))
      return path + " holds " + std::to_string(table.complete) + " complete lines of the " +
             std::to_string(expected) + " of " + parameter.name + ": see the messages above";
  }
  if (!collected)
    return "RESULTS/Sensitivity.dat does not hold every line of the tables in module_SENS";
  return "";
}

std::vector<std::size_t> finished_sensitivity_tables() {
  std::vector<std::size_t> finished;
  std::vector<Varied> varied = varied_parameters();
  const std::int64_t rows = read_steady_states(varied);
  if (rows == 0 || !is_full_grid(rows, varied)) return finished;
  std::vector<std::string> paths;
  for (const Varied& parameter : varied) paths.push_back(table_path(parameter, ""));
  const std::vector<LineScan> tables = scan_tables(paths);
  for (std::size_t k = 0; k < varied.size(); ++k)
    if (tables[k].all_complete() && tables[k].lines == expected_lines(rows, varied[k]))
      finished.push_back(varied[k].index);
  return finished;
}
