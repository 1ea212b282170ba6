#include "sensitivity/sampled_indices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "design/sample_points.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A model's values at the radial design's rows A, B and AB_i of N Sobol' points in the unit cube
// of `factors` dimensions, for factor i.
FactorValues radial_values(const std::function<double(const std::vector<double>&)>& model,
                           std::size_t factors, std::int64_t points, std::size_t factor) {
  const std::vector<double> units = unit_points(1, points, factors);
  FactorValues values;
  for (std::int64_t j = 0; j < points; ++j) {
    const double* a = &units[static_cast<std::size_t>(j) * 2 * factors];
    const std::vector<double> x_a(a, a + factors), x_b(a + factors, a + 2 * factors);
    std::vector<double> x_ab = x_a;
    x_ab[factor] = x_b[factor];
    values.a.push_back(model(x_a));
    values.b.push_back(model(x_b));
    values.ab.push_back(model(x_ab));
  }
  return values;
}

// The Ishigami function on [-π, π]^3 (a = 7, b = 0.1), whose indices are known in closed form.
double ishigami(const std::vector<double>& u) {
  const double x1 = -kPi + 2 * kPi * u[0], x2 = -kPi + 2 * kPi * u[1], x3 = -kPi + 2 * kPi * u[2];
  return std::sin(x1) + 7 * std::sin(x2) * std::sin(x2) + 0.1 * std::pow(x3, 4) * std::sin(x1);
}

struct Exact {
  double S1, ST;
};

// V = a²/8 + b·π⁴/5 + b²·π⁸/18 + 1/2; V1 = (1 + b·π⁴/5)²/2, V2 = a²/8, V13 = b²·π⁸·(1/18 − 1/50).
std::vector<Exact> ishigami_indices() {
  const double a = 7, b = 0.1, pi4 = std::pow(kPi, 4), pi8 = std::pow(kPi, 8);
  const double v = a * a / 8 + b * pi4 / 5 + b * b * pi8 / 18 + 0.5;
  const double v1 = 0.5 * (1 + b * pi4 / 5) * (1 + b * pi4 / 5), v2 = a * a / 8;
  const double v13 = b * b * pi8 * (1.0 / 18 - 1.0 / 50);
  return {{v1 / v, (v1 + v13) / v}, {v2 / v, v2 / v}, {0, v13 / v}};
}

// Each index within its 95 % interval of the exact one (three half-widths: 17 indices must
// all pass), and the intervals narrow: at N = 4096 every half-width below 0.1.
TEST(SampledIndices, IshigamiWithinTheirIntervalsOfTheClosedForm) {
  const std::vector<Exact> exact = ishigami_indices();
  for (std::size_t i = 0; i < 3; ++i) {
    const std::vector<FactorIndices> of = factor_indices({radial_values(ishigami, 3, 4096, i)}, i);
    ASSERT_EQ(of.size(), 1u);
    EXPECT_EQ(of[0].conditions, 4096u);
    EXPECT_NEAR(of[0].S1.value, exact[i].S1, 3 * of[0].S1.conf) << "S1 of x" << i + 1;
    EXPECT_NEAR(of[0].ST.value, exact[i].ST, 3 * of[0].ST.conf) << "ST of x" << i + 1;
    EXPECT_LT(of[0].S1.conf, 0.1);
    EXPECT_LT(of[0].ST.conf, 0.1);
    EXPECT_GT(of[0].ST.conf, 0);
  }
}

// The pair (x1, x3) of the Ishigami function interacts, S2 = V13 / V; the pairs with x2 do not.
TEST(SampledIndices, IshigamiPairsWithinTheirIntervalsOfTheClosedForm) {
  const double pi8 = std::pow(kPi, 8), a = 7, b = 0.1;
  const double v = a * a / 8 + b * std::pow(kPi, 4) / 5 + b * b * pi8 / 18 + 0.5;
  const double s13 = b * b * pi8 * (1.0 / 18 - 1.0 / 50) / v;
  const std::int64_t points = 4096;
  const std::vector<double> units = unit_points(1, points, 3);
  const struct {
    std::size_t j, k;
    double exact;
  } pairs[] = {{0, 1, 0}, {0, 2, s13}, {1, 2, 0}};
  for (std::size_t p = 0; p < 3; ++p) {
    const std::size_t j = pairs[p].j, k = pairs[p].k;
    PairValues values;
    for (std::int64_t point = 0; point < points; ++point) {
      const double* u = &units[static_cast<std::size_t>(point) * 6];
      const std::vector<double> x_a(u, u + 3), x_b(u + 3, u + 6);
      std::vector<double> ab_j = x_a, ab_k = x_a, ba_j = x_b;
      ab_j[j] = x_b[j];
      ab_k[k] = x_b[k];
      ba_j[j] = x_a[j];
      values.a.push_back(ishigami(x_a));
      values.b.push_back(ishigami(x_b));
      values.ab_j.push_back(ishigami(ab_j));
      values.ab_k.push_back(ishigami(ab_k));
      values.ba_j.push_back(ishigami(ba_j));
    }
    const PairIndices of = pair_indices({values}, p)[0];
    EXPECT_EQ(of.conditions, 4096u);
    EXPECT_NEAR(of.S2.value, pairs[p].exact, 3 * of.S2.conf) << j << " " << k;
    EXPECT_GT(of.S2.conf, 0);
    EXPECT_LT(of.S2.conf, 0.2);
    // Ishigami takes values below 0: no ln view.
    EXPECT_TRUE(std::isnan(of.S2_ln.value));
  }
}

// y = Σ c_i·u_i: S1 = ST = c_i² / Σ c², and ln y = Σ ln-terms is additive too: for
// y = Π exp(c_i·u_i) the ln view has the same indices. The intervals shrink about as 1/√N.
TEST(SampledIndices, AdditiveModelsAndTheShrinkingOfTheIntervals) {
  const std::vector<double> c = {4, 2, 1};
  const auto linear = [&](const std::vector<double>& u) {
    return c[0] * u[0] + c[1] * u[1] + c[2] * u[2];
  };
  const auto product = [&](const std::vector<double>& u) { return std::exp(linear(u)); };
  const double total = 16 + 4 + 1;
  for (std::size_t i = 0; i < 3; ++i) {
    const double exact = c[i] * c[i] / total;
    const FactorIndices small = factor_indices({radial_values(product, 3, 256, i)}, i)[0];
    const FactorIndices large = factor_indices({radial_values(product, 3, 4096, i)}, i)[0];
    const FactorIndices plain = factor_indices({radial_values(linear, 3, 4096, i)}, i)[0];
    for (const IntervalIndex& index : {large.S1_ln, large.ST_ln, plain.S1, plain.ST})
      EXPECT_NEAR(index.value, exact, 3 * index.conf + 1e-12) << "factor " << i;
    // sqrt(4096 / 256) = 4
    for (const auto& [at_256, at_4096] : {std::pair{small.S1_ln.conf, large.S1_ln.conf},
                                          std::pair{small.ST_ln.conf, large.ST_ln.conf}}) {
      EXPECT_GT(at_256 / at_4096, 2.5) << "factor " << i;
      EXPECT_LT(at_256 / at_4096, 6.5) << "factor " << i;
    }
  }
}

// A point without a steady state at A, B or AB_i is left out of the factor's indices; fewer
// than two points give NaN; a node that does not move has indices 0; ln y of a value not above
// 0 has none. The same values give the same intervals: the draws have a fixed seed.
TEST(SampledIndices, PointsWithoutSteadyStatesAndDegenerateNodes) {
  FactorValues moving =
      radial_values([](const std::vector<double>& u) { return 1 + u[0]; }, 2, 64, 0);
  FactorValues flat{std::vector<double>(64, 3), std::vector<double>(64, 3),
                    std::vector<double>(64, 3)};
  FactorValues signed_values = moving;
  signed_values.b[5] = -0.5;
  moving.a[3] = kNaN;
  moving.ab[10] = kNaN;
  moving.b[20] = kNaN;
  flat.a[3] = flat.ab[10] = flat.b[20] = signed_values.a[3] = signed_values.ab[10] =
      signed_values.b[20] = kNaN;
  const std::vector<FactorIndices> of = factor_indices({moving, flat, signed_values}, 0);
  ASSERT_EQ(of.size(), 3u);
  for (const FactorIndices& node : of) EXPECT_EQ(node.conditions, 61u);
  EXPECT_TRUE(std::isfinite(of[0].S1.value) && std::isfinite(of[0].ST_ln.value));
  EXPECT_TRUE(std::isfinite(of[0].S1.conf) && of[0].S1.conf > 0);
  for (const IntervalIndex& index : {of[1].S1, of[1].ST, of[1].S1_ln, of[1].ST_ln}) {
    EXPECT_EQ(index.value, 0);
    EXPECT_EQ(index.conf, 0);
  }
  EXPECT_TRUE(std::isfinite(of[2].S1.value));
  EXPECT_TRUE(std::isnan(of[2].S1_ln.value) && std::isnan(of[2].ST_ln.conf));
  const std::vector<FactorIndices> again = factor_indices({moving, flat, signed_values}, 0);
  EXPECT_EQ(again[0].ST.conf, of[0].ST.conf);

  FactorValues one_point{{1, kNaN, 2}, {2, 3, kNaN}, {1.5, 1, 1}};
  const FactorIndices lone = factor_indices({one_point}, 0)[0];
  EXPECT_EQ(lone.conditions, 1u);
  for (const IntervalIndex& index : {lone.S1, lone.ST, lone.S1_ln, lone.ST_ln})
    EXPECT_TRUE(std::isnan(index.value) && std::isnan(index.conf));
}

// Each node's indices are what it has alone, whichever of its neighbours lack a ln view or do
// not move, to the bit: the views of the nodes share the terms' rows but not their sums. The
// values are the estimators' own sums over the used points, computed here directly.
TEST(SampledIndices, EachNodeAsIfAlone) {
  const auto model = [](const std::vector<double>& u) { return 0.5 + u[0] + 3 * u[1] * u[1]; };
  FactorValues moving = radial_values(model, 2, 128, 1);
  FactorValues signed_values = radial_values(model, 2, 128, 1);
  signed_values.ab[7] = -1;  // no ln view
  FactorValues flat{std::vector<double>(128, 2), std::vector<double>(128, 2),
                    std::vector<double>(128, 2)};
  for (FactorValues* v : {&moving, &signed_values, &flat}) v->b[9] = kNaN;
  const std::vector<FactorValues> nodes = {signed_values, flat, moving};
  const std::vector<FactorIndices> together = factor_indices(nodes, 1);
  ASSERT_EQ(together.size(), 3u);
  for (std::size_t node = 0; node < 3; ++node) {
    const FactorIndices alone = factor_indices({nodes[node]}, 1)[0];
    const FactorIndices& of = together[node];
    EXPECT_EQ(of.conditions, 127u);
    for (const auto& [a, t] :
         {std::pair{alone.S1, of.S1}, std::pair{alone.ST, of.ST}, std::pair{alone.S1_ln, of.S1_ln},
          std::pair{alone.ST_ln, of.ST_ln}}) {
      if (std::isnan(a.value)) {
        EXPECT_TRUE(std::isnan(t.value) && std::isnan(t.conf)) << "node " << node;
      } else {
        EXPECT_EQ(t.value, a.value) << "node " << node;
        EXPECT_EQ(t.conf, a.conf) << "node " << node;
      }
    }
  }
  EXPECT_TRUE(std::isnan(together[0].S1_ln.value));
  EXPECT_EQ(together[1].ST.value, 0);
  // Saltelli's S1 and Jansen's ST of the moving node over its 127 points, y and ln y.
  for (int ln = 0; ln < 2; ++ln) {
    double sum = 0, squares = 0, first = 0, total = 0, n = 0;
    for (std::size_t j = 0; j < 128; ++j) {
      if (j == 9) continue;
      const auto f = [&](double y) { return ln ? std::log(y) : y; };
      const double a = f(moving.a[j]), b = f(moving.b[j]), ab = f(moving.ab[j]);
      sum += a + b, squares += a * a + b * b, first += b * (ab - a), total += (a - ab) * (a - ab);
      n += 1;
    }
    const double variance = squares / (2 * n) - (sum / (2 * n)) * (sum / (2 * n));
    EXPECT_NEAR(ln ? together[2].S1_ln.value : together[2].S1.value, first / n / variance, 1e-9);
    EXPECT_NEAR(ln ? together[2].ST_ln.value : together[2].ST.value, total / (2 * n) / variance,
                1e-9);
  }

  // The pairs: the same, with the five rows of a point.
  const auto pair_of = [&](double shift, bool negative) {
    PairValues p;
    for (std::size_t j = 0; j < 128; ++j) {
      const double x = 0.01 + static_cast<double>(j) / 128;
      p.a.push_back(shift + x), p.b.push_back(shift + x * x), p.ab_j.push_back(shift + 2 * x);
      p.ab_k.push_back(shift + std::sqrt(x)), p.ba_j.push_back(shift + x * (1 - x));
    }
    if (negative) p.ba_j[11] = -3;
    p.a[4] = kNaN;
    return p;
  };
  const std::vector<PairValues> pairs = {pair_of(1, true), pair_of(0.5, false), pair_of(2, false)};
  const std::vector<PairIndices> pairs_together = pair_indices(pairs, 0);
  ASSERT_EQ(pairs_together.size(), 3u);
  for (std::size_t node = 0; node < 3; ++node) {
    const PairIndices alone = pair_indices({pairs[node]}, 0)[0];
    const PairIndices& of = pairs_together[node];
    EXPECT_EQ(of.conditions, 127u);
    for (const auto& [a, t] : {std::pair{alone.S2, of.S2}, std::pair{alone.S2_ln, of.S2_ln}}) {
      if (std::isnan(a.value)) {
        EXPECT_TRUE(std::isnan(t.value) && std::isnan(t.conf)) << "pair, node " << node;
      } else {
        EXPECT_EQ(t.value, a.value) << "pair, node " << node;
        EXPECT_EQ(t.conf, a.conf) << "pair, node " << node;
      }
    }
  }
  EXPECT_TRUE(std::isnan(pairs_together[0].S2_ln.value));
  EXPECT_TRUE(std::isfinite(pairs_together[1].S2_ln.value));
}

}  // namespace
