// The variance-based indices of a sampled design (Saltelli's radial layout): per factor i, over
// the base points J_i whose A, B and AB_i rows all have a steady state, with V_i the population
// variance of the 2·n_i values at A and B,
//   S1 = mean over J_i of y(B)·(y(AB_i) − y(A)) / V_i        (Saltelli 2010)
//   ST = mean over J_i of (y(A) − y(AB_i))² / (2·V_i)       (Jansen)
// on y and on ln y, each with the half-width of its 95 % bootstrap interval: 1.96 times the
// standard deviation of the index over resamples of J_i with replacement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// How many resamples the intervals take, and the seed of their draws: a run is reproducible.
constexpr int kBootstrapResamples = 1000;
constexpr std::uint64_t kBootstrapSeed = 20100401;

struct IntervalIndex {
  double value, conf;  // NaN when it cannot be computed
};

struct FactorIndices {
  std::size_t conditions = 0;  // n_i
  IntervalIndex S1, ST, S1_ln, ST_ln;
};

// One factor's values at a node: for every base point its y at A, at B and at AB_i, NaN where
// the row has no steady state.
struct FactorValues {
  std::vector<double> a, b, ab;
};

// The base points every index of the factor uses: those where A, B and AB_i have a value.
std::vector<std::uint32_t> usable_points(const FactorValues& values);

// The resamples of the points: kBootstrapResamples draws of `points` positions (from 0) with
// replacement, from the seed and the factor's number, so that every node draws the same.
class Resamples {
 public:
  Resamples(std::size_t points, std::size_t factor);
  // Draws the next resample into `positions`.
  void next(std::vector<std::uint32_t>& positions);

 private:
  std::size_t points_;
  std::uint64_t state_;
};

// The indices of one factor at every node, `values[node]`: an index over fewer than two points
// is NaN, one whose V_i is 0 (the node does not move) is 0. On ln y, a node whose value at a
// used point is not above 0 has NaN.
std::vector<FactorIndices> factor_indices(const std::vector<FactorValues>& values,
                                          std::size_t factor);

// One pair of factors j < k at a node: for every base point its y at A, B, AB_j, AB_k and BA_j
// (B with factor j from A), NaN where the row has no steady state.
struct PairValues {
  std::vector<double> a, b, ab_j, ab_k, ba_j;
};

struct PairIndices {
  std::size_t conditions = 0;  // the points used
  IntervalIndex S2, S2_ln;
};

// The second-order index of the pair at every node (Saltelli 2002), on y and on ln y, over the
// points whose five rows all have a steady state, with V their population variance at A and B:
//   S2 = mean(y(BA_j)·y(AB_k) − y(A)·y(B)) / V − S1_j − S1_k
// the S1 by Saltelli's 2010 estimator over the same points; with its bootstrap half-width, the
// pair's resamples drawn apart from the factors'. NaN and 0 as for factor_indices.
std::vector<PairIndices> pair_indices(const std::vector<PairValues>& values,
                                      std::size_t pair_number);
