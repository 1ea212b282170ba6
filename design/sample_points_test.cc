#include "design/sample_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "testing/helpers.h"

namespace {

// SciPy's unscrambled Sobol' points 1 … count in `dimensions` dimensions (the zero point 0
// left out), a row each: an implementation of the Joe–Kuo sequence apart from Boost's.
std::vector<std::vector<double>> scipy_sobol(std::size_t dimensions, int count) {
  const std::string script =
      "import sys, warnings\n"
      "warnings.simplefilter('ignore')\n"
      "from scipy.stats import qmc\n"
      "for row in qmc.Sobol(" +
      std::to_string(dimensions) + ", scramble=False).random(" + std::to_string(count + 1) +
      ")[1:]:\n"
      "    print(' '.join('%.17g' % v for v in row))\n";
  write_file("sobol.py", script);
  const RunResult run = run_program("/usr/bin/python3 sobol.py");
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::vector<double>> rows;
  for (const std::string& line : split_lines(run.out)) {
    std::istringstream in(line);
    std::vector<double> row;
    for (double v; in >> v;) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

// Boost's points are SciPy's, from the first point on and from any point on (the generator
// jumps there), in 2D dimensions up to the eighty of forty factors.
TEST(SobolPoints, AreTheJoeKuoSequenceWithoutItsZeroPoint) {
  ScratchDir dir;
  for (std::size_t factors : {1u, 3u, 40u}) {
    const std::vector<std::vector<double>> expected = scipy_sobol(2 * factors, 64);
    ASSERT_EQ(expected.size(), 64u);
    const std::vector<double> all = unit_points(1, 64, factors);
    const std::vector<double> later = unit_points(37, 5, factors);
    for (std::size_t j = 0; j < 64; ++j)
      for (std::size_t k = 0; k < 2 * factors; ++k)
        ASSERT_EQ(all[j * 2 * factors + k], expected[j][k]) << factors << " " << j << " " << k;
    for (std::size_t j = 0; j < 5; ++j)
      for (std::size_t k = 0; k < 2 * factors; ++k)
        ASSERT_EQ(later[j * 2 * factors + k], expected[36 + j][k]) << factors << " " << j;
  }
}

// A: the first D numbers, B: the next D; AB_i is A with factor i from B, BA_i is B with factor i
// from A; every number u becomes low·(high/low)^u.
TEST(SamplePoints, RadialMatricesTakeTheirColumnsFromAAndB) {
  const std::vector<Factor> factors = {
      {0, "beta_X", 0.01, 100}, {3, "delta_X", 0.1, 10}, {5, "eta_XaY", 1, 4}};
  const SampleLayout layout{8, 3, true};
  ASSERT_EQ(layout.matrices(), 8u);
  ASSERT_EQ(layout.conditions(), 64);
  const std::vector<double> units = unit_points(1, 8, 3);
  const std::vector<double> values = condition_values(layout, factors, 0, 64);
  const auto value = [&](std::int64_t point, std::size_t factor, bool from_b) {
    const double u = units[static_cast<std::size_t>(point) * 6 + (from_b ? 3 : 0) + factor];
    const Factor& f = factors[factor];
    return f.low * std::pow(f.high / f.low, u);
  };
  for (std::int64_t j = 0; j < 8; ++j)
    for (std::size_t m = 0; m < 8; ++m)
      for (std::size_t i = 0; i < 3; ++i) {
        bool from_b = m == kMatrixB;
        if (m >= 2 && m < 5) from_b = i == m - 2;
        if (m >= 5) from_b = i != m - 5;
        EXPECT_NEAR(values[static_cast<std::size_t>(j * 8) * 3 + m * 3 + i], value(j, i, from_b),
                    1e-13 * value(j, i, from_b))
            << j << " " << matrix_label(m, factors) << " " << i;
      }
  // A part of the conditions is the same as the whole's.
  const std::vector<double> part = condition_values(layout, factors, 13, 20);
  EXPECT_TRUE(std::equal(part.begin(), part.end(), values.begin() + 13 * 3));
  EXPECT_EQ(matrix_label(0, factors), "A");
  EXPECT_EQ(matrix_label(1, factors), "B");
  EXPECT_EQ(matrix_label(matrix_AB(2), factors), "AB_eta_XaY");
  EXPECT_EQ(matrix_label(matrix_BA(0, 3), factors), "BA_beta_X");
  // The ends of the range are those of the factor.
  EXPECT_DOUBLE_EQ(log_uniform(0, 0.01, 100), 0.01);
  EXPECT_NEAR(log_uniform(0.5, 0.01, 100), 1, 1e-15);
  EXPECT_NEAR(log_uniform(1, 0.01, 100), 100, 1e-12);
}

// The blocks take the sets as the grid's enumeration splits them, and the table collects the
// blocks in the shell's order of their names.
TEST(SamplePoints, BlocksAndTableOrderFollowTheEnumerationAndTheCollection) {
  struct Case {
    std::int64_t conditions;
    long long cpus;
    std::vector<std::int64_t> sizes;  // of every block
  };
  const Case cases[] = {
      {10, 3, {3, 3, 4}},  // (k-1)·10 < 3s ≤ k·10
      {10, 4, {2, 3, 2, 3}},   {4, 4, {1, 1, 1, 1}},
      {3, 5, {1, 1, 1, 0, 0}},  // more CPUs than sets: set k in block k, the others empty
      {12, 1, {12}},
  };
  for (const Case& c : cases) {
    std::int64_t first = 0;
    for (long long k = 1; k <= c.cpus; ++k) {
      const BlockSpan span = block_span(k, c.conditions, c.cpus);
      const std::int64_t size = c.sizes[static_cast<std::size_t>(k - 1)];
      EXPECT_EQ(span.end - span.first, size) << c.conditions << " on " << c.cpus << ", block " << k;
      if (size > 0) {
        EXPECT_EQ(span.first, first) << c.conditions << " on " << c.cpus << ", block " << k;
      }
      first += size;
    }
  }
  // On twelve CPUs the table holds block 1, then 10, 11, 12, then 2 …
  const std::vector<std::int64_t> order = conditions_in_table_order(24, 12);
  const std::vector<std::int64_t> expected = {0, 1, 18, 19, 20, 21, 22, 23, 2,  3,  4,  5,
                                              6, 7, 8,  9,  10, 11, 12, 13, 14, 15, 16, 17};
  EXPECT_EQ(order, expected);
  // The same as one span a block, the empty blocks of more CPUs than sets left out.
  const auto spans = [](std::int64_t conditions, long long cpus) {
    std::vector<std::pair<std::int64_t, std::int64_t>> of;
    for (const BlockSpan& span : blocks_in_table_order(conditions, cpus))
      of.emplace_back(span.first, span.end);
    return of;
  };
  using Spans = std::vector<std::pair<std::int64_t, std::int64_t>>;
  EXPECT_EQ(spans(24, 12), (Spans{{0, 2},
                                  {18, 20},
                                  {20, 22},
                                  {22, 24},
                                  {2, 4},
                                  {4, 6},
                                  {6, 8},
                                  {8, 10},
                                  {10, 12},
                                  {12, 14},
                                  {14, 16},
                                  {16, 18}}));
  EXPECT_EQ(spans(11, 12), (Spans{{0, 1},
                                  {9, 10},
                                  {10, 11},
                                  {1, 2},
                                  {2, 3},
                                  {3, 4},
                                  {4, 5},
                                  {5, 6},
                                  {6, 7},
                                  {7, 8},
                                  {8, 9}}));
  EXPECT_EQ(spans(3, 5), (Spans{{0, 1}, {1, 2}, {2, 3}}));
  EXPECT_EQ(spans(12, 1), (Spans{{0, 12}}));
  std::vector<std::int64_t> sorted = conditions_in_table_order(1000, 37);
  std::sort(sorted.begin(), sorted.end());
  for (std::int64_t n = 0; n < 1000; ++n) ASSERT_EQ(sorted[static_cast<std::size_t>(n)], n);
}

}  // namespace
