/*
 * Computes the factor values of any range of conditions, and splits the conditions into blocks.
 * condition_values works out which base points a range touches, has unit_points draw only those,
 * and scales each number with log_uniform, so a part computed alone equals the same part of the
 * whole. The two table-order functions rest on block_span. Nothing is kept between calls.
 */
#include "design/sample_points.h"

#include <algorithm>
#include <boost/random/sobol.hpp>
#include <cmath>

// The index must be below 2 + 2D. With three factors, 4 is AB of factor 2 and 5 is BA of factor 0.
std::string matrix_label(std::size_t matrix, const std::vector<Factor>& factors) {
  if (matrix == kMatrixA) return "A";
  if (matrix == kMatrixB) return "B";
  const std::size_t d = factors.size();
  return matrix < 2 + d ? "AB_" + factors[matrix - 2].name : "BA_" + factors[matrix - 2 - d].name;
}

std::vector<double> unit_points(std::int64_t first, std::int64_t count, std::size_t factors) {
  const std::size_t dimensions = 2 * factors;
  std::vector<double> units(static_cast<std::size_t>(count) * dimensions);
  if (count <= 0) return units;
  // The generator's first output is the sequence's point 1: it never gives the zero point.
  boost::random::sobol sequence(dimensions);
  // The generator gives one coordinate a call, so the jump is counted in coordinates: with 3
  // factors, starting at point 37 skips 36 · 6 = 216 numbers.
  sequence.discard(static_cast<std::uintmax_t>(first - 1) * dimensions);
  // Its numbers are whole multiples of 2^-64 below 1.
  for (double& u : units) u = std::ldexp(static_cast<double>(sequence()), -64);
  return units;
}

double log_uniform(double u, double low, double high) {
  return std::exp(std::log(low) + u * (std::log(high) - std::log(low)));
}

std::vector<double> condition_values(const SampleLayout& layout, const std::vector<Factor>& factors,
                                     std::int64_t first, std::int64_t count) {
  const std::size_t d = layout.factors;
  const auto m = static_cast<std::int64_t>(layout.matrices());
  std::vector<double> values(static_cast<std::size_t>(count) * d);
  if (count <= 0) return values;
  // With 8 matrices a point, conditions 13 to 32 need points 13 / 8 + 1 = 2 to 32 / 8 + 1 = 5, the
  // first and last possibly in part.
  const std::int64_t first_point = first / m + 1;
  const std::int64_t last_point = (first + count - 1) / m + 1;
  const std::vector<double> units = unit_points(first_point, last_point - first_point + 1, d);
  for (std::int64_t n = first; n < first + count; ++n) {
    const double* a = &units[static_cast<std::size_t>(n / m + 1 - first_point) * 2 * d];
    const double* b = a + d;
    const auto matrix = static_cast<std::size_t>(n % m);
    double* row = &values[static_cast<std::size_t>(n - first) * d];
    for (std::size_t i = 0; i < d; ++i) {
      // A row takes A's numbers, B's row B's; AB_k takes factor k from B, BA_k from A.
      bool from_b = matrix == kMatrixB;
      if (matrix >= 2 && matrix < 2 + d) from_b = i == matrix - 2;
      if (matrix >= 2 + d) from_b = i != matrix - 2 - d;
      row[i] = log_uniform(from_b ? b[i] : a[i], factors[i].low, factors[i].high);
    }
  }
  return values;
}

BlockSpan block_span(long long block, std::int64_t conditions, long long cpus) {
  // With at least as many CPUs as sets, set k goes into block k.
  if (cpus >= conditions) return block <= conditions ? BlockSpan{block - 1, block} : BlockSpan{};
  // Sets s with (k-1)·C < s·cpus ≤ k·C: from floor((k-1)·C / cpus) + 1 to floor(k·C / cpus).
  const auto below = [&](long long k) {
    // The product can exceed 64 bits, hence the wider type. Ten sets on three CPUs give the bounds
    // 0, 3, 6, 10: blocks of 3, 3 and 4 without gaps.
    return static_cast<std::int64_t>((static_cast<__int128>(k) * conditions) / cpus);
  };
  return {below(block - 1), below(block)};
}

std::vector<BlockSpan> blocks_in_table_order(std::int64_t conditions, long long cpus) {
  std::vector<long long> blocks;
  // Stopping at the number of conditions leaves out the blocks that would be empty.
  for (long long k = 1; k <= std::min<long long>(cpus, conditions); ++k) blocks.push_back(k);
  std::sort(blocks.begin(), blocks.end(),
            [](long long a, long long b) { return std::to_string(a) < std::to_string(b); });
  std::vector<BlockSpan> spans;
  for (long long k : blocks) spans.push_back(block_span(k, conditions, cpus));
  return spans;
}

std::vector<std::int64_t> conditions_in_table_order(std::int64_t conditions, long long cpus) {
  std::vector<std::int64_t> order;
  order.reserve(static_cast<std::size_t>(conditions));
  for (const BlockSpan& span : blocks_in_table_order(conditions, cpus))
    for (std::int64_t n = span.first; n < span.end; ++n) order.push_back(n);
  return order;
}
