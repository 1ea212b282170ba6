// The points of a sampled design: Saltelli's radial layout on a Sobol' sequence. Base point j
// (from 1) takes the sequence's point j in 2D dimensions (the sequence's first point, all
// zeros, is skipped): its first D numbers are the row of matrix A, the next D that of B. The
// conditions of the point are A, B, the D rows AB_i (A with factor i from B) and, with the
// pair indices, the D rows BA_i (B with factor i from A), one after another in that order;
// the points one after another. Each unit number u becomes low·(high/low)^u: log-uniform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "design/design.h"

// The layout of a sampled design over its factors.
struct SampleLayout {
  std::int64_t points = 0;  // N
  std::size_t factors = 0;  // D
  bool second_order = false;
  std::size_t matrices() const { return matrices_per_point(factors, second_order); }
  std::int64_t conditions() const { return points * static_cast<std::int64_t>(matrices()); }
};

// The matrix indexes within a point: 0 is A, 1 is B, 2 + i is AB_i, 2 + D + i is BA_i.
constexpr std::size_t kMatrixA = 0;
constexpr std::size_t kMatrixB = 1;
inline std::size_t matrix_AB(std::size_t factor) { return 2 + factor; }
inline std::size_t matrix_BA(std::size_t factor, std::size_t factors) {
  return 2 + factors + factor;
}

// "A", "B", "AB_«name»", "BA_«name»".
std::string matrix_label(std::size_t matrix, const std::vector<Factor>& factors);

// The 2D unit numbers of base points first … first + count - 1 (from 1), a row of 2D each.
std::vector<double> unit_points(std::int64_t first, std::int64_t count, std::size_t factors);

// low·(high/low)^u.
double log_uniform(double u, double low, double high);

// The factor values of conditions first … first + count - 1 (from 0, in the design's order), a
// row of D values each.
std::vector<double> condition_values(const SampleLayout& layout, const std::vector<Factor>& factors,
                                     std::int64_t first, std::int64_t count);

// The enumeration's split of `conditions` sets on `cpus` blocks: block k (from 1) takes set s
// (from 1) when (k-1)·conditions < s·cpus ≤ k·conditions, or with at least as many CPUs as sets
// when s = k. The first and one past the last
// condition (from 0) of block k.
struct BlockSpan {
  std::int64_t first = 0, end = 0;
};
BlockSpan block_span(long long block, std::int64_t conditions, long long cpus);

// The blocks' spans in the order of RESULTS/SteadyState.dat's lines: the blocks' results are
// collected in the shell's order of their names (1, 10, 11, …, 2, …). One span a block, so a
// reader of the table holds a few numbers a CPU, not one a condition.
std::vector<BlockSpan> blocks_in_table_order(std::int64_t conditions, long long cpus);

// The condition (from 0, in the design's order) of every line of RESULTS/SteadyState.dat: the
// conditions of blocks_in_table_order's spans one after the other.
std::vector<std::int64_t> conditions_in_table_order(std::int64_t conditions, long long cpus);
