/*
 * Checks count_conditions() and node_indices() against results known in closed form, against edge
 * cases, and against a slow second calculation written straight from the definitions. Grids are
 * plain vectors of cells, filled by grid_of() or by hand and passed through indices_of(), which
 * counts the finite cells before it computes. On full grids the expected shares follow from the
 * population mean and variance of each factor. For random grids, with or without holes,
 * by_definition() supplies them.
 */
#include "sensitivity/global_indices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <vector>

namespace {

// Stands for a cell that no row filled. Neither this nor kOut is finite, so count_conditions()
// leaves both out.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kOut = -std::numeric_limits<double>::infinity();  // a row without a steady state

// The cells of a grid filled from a function of the levels.
std::vector<double> grid_of(const GridShape& shape,
                            const std::function<double(const std::vector<std::size_t>&)>& f) {
  std::vector<double> values(shape.cells());
  const std::vector<std::size_t> strides = shape.strides();
  for (std::size_t c = 0; c < values.size(); ++c) {
    std::vector<std::size_t> levels;
    // Dividing by the stride and taking the remainder recovers the level of each axis. With levels
    // {2, 3} and strides {3, 1}, cell 5 has levels 5 / 3 % 2 = 1 and 5 / 1 % 3 = 2.
    for (std::size_t k = 0; k < strides.size(); ++k)
      levels.push_back(c / strides[k] % shape.levels[k]);
    values[c] = f(levels);
  }
  return values;
}

// Takes the values by value because node_indices() overwrites them: a caller can still use its own
// vector afterwards. The count must come first, while the cells still hold the original values.
NodeIndices indices_of(const GridShape& shape, std::vector<double> values) {
  const GridCounts counts = count_conditions(shape, values.data());
  return node_indices(shape, counts, values.data());
}

// Population mean and variance.
double mean(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  return s / static_cast<double>(v.size());
}
// Divides by n, not n - 1, as the levels are the whole distribution and not a sample of it.
// Multiplied by n it gives back the sum of squares, which by_definition() relies on.
double variance(const std::vector<double>& v) {
  const double m = mean(v);
  double s = 0;
  for (double x : v) s += (x - m) * (x - m);
  return s / static_cast<double>(v.size());
}
std::vector<double> squares(const std::vector<double>& v) {
  std::vector<double> out;
  for (double x : v) out.push_back(x * x);
  return out;
}

const std::vector<double> kA = {1, 2, 4};
const std::vector<double> kB = {10, 30};

// The variances of independent terms add up: 14/9 for kA and 100 for kB, so the shares are 14/914
// = 0.015 and 900/914 = 0.985. Without an interaction ST equals S1, and the pair has nothing left
// to explain.
TEST(GlobalIndices, AdditiveFunctionHasNoInteraction) {
  const GridShape shape{{3, 2}};
  const NodeIndices got = indices_of(
      shape, grid_of(shape, [](const std::vector<std::size_t>& l) { return kA[l[0]] + kB[l[1]]; }));
  const double total = variance(kA) + variance(kB);
  EXPECT_NEAR(got.y.S1[0], variance(kA) / total, 1e-12);
  EXPECT_NEAR(got.y.S1[1], variance(kB) / total, 1e-12);
  EXPECT_NEAR(got.y.S1[0] + got.y.S1[1], 1, 1e-12);
  for (int k = 0; k < 2; ++k) EXPECT_NEAR(got.y.ST[k], got.y.S1[k], 1e-12) << k;
  // Stops the test here if the pair is missing, since the next lines index S2[0].
  ASSERT_EQ(got.y.S2.size(), 1u);
  EXPECT_NEAR(got.y.S2[0], 0, 1e-12);
  // ln(a + b) is not additive: the log view has an interaction.
  EXPECT_GT(got.ln.S2[0], 1e-6);
}

// With means 7/3 and 20 and mean squares 7 and 500, the total is 3500 - 2177.8 = 1322.2. The
// shares are then 0.471 and 0.412 for the factors and 0.118 for their interaction, which add up to
// 1.
TEST(GlobalIndices, ProductIsAdditiveInTheLogView) {
  const GridShape shape{{3, 2}};
  const NodeIndices got = indices_of(
      shape, grid_of(shape, [](const std::vector<std::size_t>& l) { return kA[l[0]] * kB[l[1]]; }));
  // Var(ab) = E[a²]E[b²] − E[a]²E[b]² for independent a and b.
  const double ea = mean(kA), eb = mean(kB), ea2 = mean(squares(kA)), eb2 = mean(squares(kB));
  const double total = ea2 * eb2 - ea * ea * eb * eb;
  EXPECT_NEAR(got.y.S1[0], variance(kA) * eb * eb / total, 1e-12);
  EXPECT_NEAR(got.y.S1[1], variance(kB) * ea * ea / total, 1e-12);
  // ST adds the interaction to the factor's own share, so the other factor enters by its mean
  // square instead of its squared mean: 0.471 + 0.118 = 0.588 for kA.
  EXPECT_NEAR(got.y.ST[0], variance(kA) * eb2 / total, 1e-12);
  EXPECT_NEAR(got.y.ST[1], variance(kB) * ea2 / total, 1e-12);
  EXPECT_NEAR(got.y.S2[0], variance(kA) * variance(kB) / total, 1e-12);
  EXPECT_NEAR(got.y.S1[0] + got.y.S1[1] + got.y.S2[0], 1, 1e-12);

  std::vector<double> ln_a, ln_b;
  for (double a : kA) ln_a.push_back(std::log(a));
  for (double b : kB) ln_b.push_back(std::log(b));
  // ln(ab) = ln a + ln b, so in this view the variances add up as in the additive test and the
  // interaction vanishes.
  const double ln_total = variance(ln_a) + variance(ln_b);
  EXPECT_NEAR(got.ln.S1[0], variance(ln_a) / ln_total, 1e-12);
  EXPECT_NEAR(got.ln.ST[0], got.ln.S1[0], 1e-12);
  EXPECT_NEAR(got.ln.S1[0] + got.ln.S1[1], 1, 1e-12);
  EXPECT_NEAR(got.ln.S2[0], 0, 1e-12);
}

// Nothing measured is no "no influence": without a condition that has a steady state (a ring
// whose every condition oscillates, steady states that overflow) every index is NaN, not 0.
TEST(GlobalIndices, NoConditionWithASteadyStateHasEveryIndexNaN) {
  const GridShape shape{{3, 2, 2}};
  // Each of the three values fails the finite test in its own way, positive infinity included.
  // Three axes also make 3 * 2 / 2 = 3 pairs, so all three vectors must have size 3 even without a
  // result.
  for (const double none : {kOut, kNaN, std::numeric_limits<double>::infinity()}) {
    const NodeIndices got =
        indices_of(shape, grid_of(shape, [none](const std::vector<std::size_t>&) { return none; }));
    for (const ViewIndices* view : {&got.y, &got.ln}) {
      EXPECT_EQ(view->S1.size(), 3u);
      EXPECT_EQ(view->ST.size(), 3u);
      EXPECT_EQ(view->S2.size(), 3u);
      for (const std::vector<double>* indices : {&view->S1, &view->ST, &view->S2})
        for (double index : *indices) EXPECT_TRUE(std::isnan(index)) << none;
    }
  }
}

TEST(GlobalIndices, NodeThatDoesNotMoveHasEveryIndexZero) {
  const GridShape shape{{3, 2, 2}};
  // 0.1 three times has a floating-point mean that differs from 0.1.
  const NodeIndices got =
      indices_of(shape, grid_of(shape, [](const std::vector<std::size_t>&) { return 0.1; }));
  // The comparison is exact. A rounding residue left in the variance and divided by itself would
  // give an index of the order of 1 instead of 0.
  for (const ViewIndices* view : {&got.y, &got.ln}) {
    for (const std::vector<double>* indices : {&view->S1, &view->ST, &view->S2})
      for (double index : *indices) EXPECT_EQ(index, 0);
    EXPECT_EQ(view->S1.size(), 3u);
    EXPECT_EQ(view->S2.size(), 3u);
  }
}

// With one axis each level is a group of its own, so the groups carry the whole variance and S1 is
// 1. Nothing else varies, so ST is 1 too, and there is no pair. The holes leave 0.3, 2 and 11, for
// which the same holds.
TEST(GlobalIndices, OneVariedParameterExplainsEverything) {
  const GridShape shape{{5}};
  for (bool with_a_hole : {false, true}) {
    std::vector<double> values = {0.3, 7, 2, 2, 11};
    if (with_a_hole) values[1] = kOut, values[3] = kNaN;
    const NodeIndices got = indices_of(shape, values);
    for (const ViewIndices* view : {&got.y, &got.ln}) {
      EXPECT_NEAR(view->S1[0], 1, 1e-12) << with_a_hole;
      EXPECT_NEAR(view->ST[0], 1, 1e-12) << with_a_hole;
      EXPECT_TRUE(view->S2.empty());
    }
  }
}

// The third cell is 0 and has no finite logarithm, which makes the whole ln view NaN. The y view
// is unaffected: the level means on axis 0 are 1.5 and 2 around 1.75, so S1[0] = 0.25 / 8.75 =
// 0.029.
TEST(GlobalIndices, ValueNotAboveZeroHasNoLogView) {
  const GridShape shape{{2, 2}};
  const NodeIndices got = indices_of(shape, {1, 2, 0, 4});
  EXPECT_TRUE(std::isnan(got.ln.S1[0]) && std::isnan(got.ln.ST[1]) && std::isnan(got.ln.S2[0]));
  EXPECT_GT(got.y.S1[0], 0);
}

// The definitions, written out with maps: the groups and level sets by their levels.
ViewIndices by_definition(const GridShape& shape, const std::vector<double>& values) {
  // Keeps the finite cells with their levels, then gets each index by grouping them anew. Slow,
  // but it shares just axis_pairs() and the shape's strides with the code under test.
  const std::vector<std::size_t> strides = shape.strides();
  const std::size_t axes = shape.levels.size();
  std::vector<std::vector<std::size_t>> kept;
  std::vector<double> y;
  for (std::size_t c = 0; c < values.size(); ++c) {
    if (!std::isfinite(values[c])) continue;
    std::vector<std::size_t> levels;
    for (std::size_t k = 0; k < axes; ++k) levels.push_back(c / strides[k] % shape.levels[k]);
    kept.push_back(levels);
    y.push_back(values[c]);
  }
  const double f0 = mean(y);
  // The total sum of squares, the denominator of every index below. Fewer than two conditions
  // cannot vary, and with none at all the mean is NaN, so that case is set to 0 here.
  const double ss = y.size() < 2 ? 0 : variance(y) * static_cast<double>(y.size());
  ViewIndices want;
  if (ss == 0) {  // nothing moves: every index 0
    want.S1.assign(axes, 0), want.ST.assign(axes, 0), want.S2.assign(axes * (axes - 1) / 2, 0);
    return want;
  }
  // Σ n_g (m_g − f0)² over the groups that `key` makes.
  const auto between =
      [&](const std::function<std::vector<std::size_t>(const std::vector<std::size_t>&)>& key) {
        // The key decides which conditions count as alike. Each group weighs by its own size, so
        // levels that lost conditions to holes count for less.
        std::map<std::vector<std::size_t>, std::vector<double>> groups;
        for (std::size_t r = 0; r < y.size(); ++r) groups[key(kept[r])].push_back(y[r]);
        double total = 0;
        for (const auto& [levels, members] : groups) {
          const double m = mean(members);
          total += static_cast<double>(members.size()) * (m - f0) * (m - f0);
        }
        return total;
      };
  for (std::size_t k = 0; k < axes; ++k) {
    want.S1.push_back(between([k](const auto& l) { return std::vector<std::size_t>{l[k]}; }) / ss);
    // ST is what remains after grouping by all the other axes. The lambda takes its levels by
    // value because it erases axis k from them.
    want.ST.push_back(1 - between([k](auto l) {
                            l.erase(l.begin() + static_cast<long>(k));
                            return l;
                          }) / ss);
  }
  // The pair's joint share less the two single ones. With holes this can fall below 0: if two
  // differing cells at levels (0, 0) and (1, 1) are all that is left, it is 1 - 1 - 1 = -1.
  for (const auto& [i, j] : axis_pairs(axes))
    want.S2.push_back(between([i = i, j = j](const auto& l) {
                        return std::vector<std::size_t>{l[i], l[j]};
                      }) / ss -
                      want.S1[i] - want.S1[j]);
  return want;
}

void expect_near(const ViewIndices& got, const ViewIndices& want, const std::string& what) {
  // A wrong size ends this helper before the loops index past the end, but the calling test goes
  // on.
  ASSERT_EQ(got.S1.size(), want.S1.size()) << what;
  ASSERT_EQ(got.S2.size(), want.S2.size()) << what;
  for (std::size_t k = 0; k < want.S1.size(); ++k) {
    EXPECT_NEAR(got.S1[k], want.S1[k], 1e-10) << what << " S1 " << k;
    EXPECT_NEAR(got.ST[k], want.ST[k], 1e-10) << what << " ST " << k;
  }
  for (std::size_t p = 0; p < want.S2.size(); ++p)
    EXPECT_NEAR(got.S2[p], want.S2[p], 1e-10) << what << " S2 " << p;
}

// Random grids of up to four axes, with rows without a steady state and cells without a
// row, against the definitions: the grid is then unbalanced and the reduction must still
// weigh every level by the conditions it holds.
TEST(GlobalIndices, UnbalancedGridsAgreeWithTheDefinitions) {
  // The fixed seed repeats the same grids on each run with the same standard library, so a failure
  // can be reproduced.
  std::mt19937 random(20);
  const std::vector<GridShape> shapes = {{{2, 2}}, {{3, 2, 4}}, {{2, 5, 2, 3}}, {{4, 3}}};
  for (const GridShape& shape : shapes) {
    for (double missing : {0.0, 0.2, 0.5}) {
      // The draws stay above 0 and the factors below are at least 1, so every finite value has a
      // logarithm and the ln view can be compared as well.
      std::uniform_real_distribution<double> draw(0.01, 100);
      std::uniform_real_distribution<double> chance(0, 1);
      std::vector<double> values = grid_of(shape, [&](const std::vector<std::size_t>& l) {
        double y = draw(random);
        // Gives each axis an influence of its own on top of the noise. Levels 1 and 2 on the first
        // two axes multiply the draw by (1 + 1) * (1 + 4) = 10.
        for (std::size_t k = 0; k < l.size(); ++k) y *= 1 + static_cast<double>(l[k] * (k + 1));
        return y;
      });
      for (double& v : values)
        if (chance(random) < missing) v = chance(random) < 0.5 ? kOut : kNaN;
      const std::string what =
          std::to_string(shape.levels.size()) + " axes, " + std::to_string(missing) + " missing";
      // The ln view must equal the y view of the logarithms, so the same definitions serve for
      // both. Cells that are not finite are carried over to keep the same holes.
      std::vector<double> logs;
      for (double v : values) logs.push_back(std::isfinite(v) ? std::log(v) : v);
      const NodeIndices got = indices_of(shape, values);
      expect_near(got.y, by_definition(shape, values), what);
      expect_near(got.ln, by_definition(shape, logs), what + " ln");
    }
  }
}

// Axis 0 splits the six cells into {1, out, 3} and {nan, 5, 6}, two finite ones each. A pair's
// slot is level_0 * 3 + level_1, so the value 5 at levels (1, 1) is counted in slot 4.
TEST(GlobalIndices, CountsOfTheConditionsWithASteadyState) {
  const GridShape shape{{2, 3}};
  const std::vector<double> values = {1, kOut, 3, kNaN, 5, 6};
  const GridCounts counts = count_conditions(shape, values.data());
  EXPECT_EQ(counts.conditions, 4u);
  EXPECT_EQ(counts.levels[0], (std::vector<double>{2, 2}));
  EXPECT_EQ(counts.levels[1], (std::vector<double>{1, 1, 2}));
  EXPECT_EQ(counts.pairs[0], (std::vector<double>{1, 0, 1, 0, 1, 1}));
}

}  // namespace
