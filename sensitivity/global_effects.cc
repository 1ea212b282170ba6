/*
 * Condenses a table of sensitivities into a mean absolute value, a mean and a standard deviation
 * for each varied parameter and node. Lines are taken one at a time and added to running sums, so
 * memory grows with parameters times nodes and not with the length of the table. The label of a
 * line picks the parameter, and the third block of the line holds one value per node.
 */
#include "sensitivity/global_effects.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "sensitivity/global_lines.h"

namespace {

// Welford's running mean and squares, and the sum of the absolute values.
struct Running {
  std::int64_t n = 0;
  double mean = 0, squares = 0, absolute = 0;
  void add(double s) {
    ++n;
    // The squares need the distance to the mean before and after the update, so the old mean is
    // saved first. For 1 and then 3 the mean goes from 1 to 2 and squares grows by (3 - 1)·(3 - 2)
    // = 2.
    const double before = mean;
    mean += (s - mean) / static_cast<double>(n);
    squares += (s - before) * (s - mean);
    absolute += std::fabs(s);
  }
  EffectStatistics statistics() const {
    // NaN marks a node without a finite value and avoids a division by zero.
    if (n == 0) {
      const double none = std::numeric_limits<double>::quiet_NaN();
      return {none, none, none};
    }
    // Divides by n, not n - 1: the values 1 and 3 give sqrt(2/2) = 1.
    return {absolute / static_cast<double>(n), mean, std::sqrt(squares / static_cast<double>(n))};
  }
};

// The parameter index of a line's first label " S[0,p]", or -1.
long parameter_of(const char* begin, const char* end) {
  while (begin != end && *begin == ' ') ++begin;
  const char kLabel[] = "S[0,";
  const std::size_t size = sizeof kLabel - 1;
  if (static_cast<std::size_t>(end - begin) <= size || std::memcmp(begin, kLabel, size) != 0)
    return -1;
  long p = -1;
  const std::from_chars_result parsed = std::from_chars(begin + size, end, p);
  return parsed.ec == std::errc() && parsed.ptr != end && *parsed.ptr == ']' ? p : -1;
}

}  // namespace

std::string read_effects(const std::string& path, const std::vector<std::size_t>& columns,
                         std::size_t nodes, Effects* effects) {
  std::vector<std::vector<Running>> running(columns.size(), std::vector<Running>(nodes));
  const std::string why = for_each_table_line(path, [&](const TableLine& line) -> std::string {
    const auto refused = [&] {
      return "line " + std::to_string(line.number) + " of " + path +
             " is not a sensitivity line of a varied parameter";
    };
    const long p = parameter_of(line.begin, line.end);
    // The binary search needs `columns` in ascending order. A p of -1 turns into a huge number
    // here, and the test below rejects it before `at` is dereferenced.
    const auto at = std::lower_bound(columns.begin(), columns.end(), static_cast<std::size_t>(p));
    if (p < 0 || at == columns.end() || *at != static_cast<std::size_t>(p)) return refused();
    // The sensitivities are the third of the TAB-separated blocks.
    const char* block = line.begin;
    for (int tab = 0; tab < 2; ++tab) {
      block = static_cast<const char*>(std::memchr(block, '\t', line.end - block));
      if (block == nullptr) return refused();
      ++block;
    }
    const char* block_end = static_cast<const char*>(std::memchr(block, '\t', line.end - block));
    FieldReader fields(block, block_end == nullptr ? line.end : block_end);
    std::vector<Running>& of_parameter = running[at - columns.begin()];
    for (std::size_t node = 0; node < nodes; ++node) {
      double s = 0;
      if (!fields.number(&s)) return refused();
      // An infinite or NaN field is read but not counted, so n can differ between the nodes of one
      // parameter.
      if (std::isfinite(s)) of_parameter[node].add(s);
    }
    // Fields left over mean that the line has more nodes than expected.
    return fields.at_end() ? "" : refused();
  });
  // Filled even when a fault is returned, from the values added up to then, so the returned text
  // has to be checked first.
  effects->assign(columns.size(), std::vector<EffectStatistics>(nodes));
  for (std::size_t k = 0; k < columns.size(); ++k)
    for (std::size_t node = 0; node < nodes; ++node)
      (*effects)[k][node] = running[k][node].statistics();
  return why;
}
