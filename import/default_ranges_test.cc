#include "import/default_ranges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

ImportedNetwork chain(std::size_t nodes) {
  ImportedNetwork network;
  for (std::size_t i = 0; i < nodes; ++i) network.node("N" + std::to_string(i));
  for (std::size_t i = 0; i + 1 < nodes; ++i) network.add_link(i, i + 1, true, i + 1);
  return network;
}

// Each node has 2 x 2 levels and each link 1 x 3 x 3: the count is 4^N 9^L, written whole
// below 10^15 and as two digits and a power of ten from there.
TEST(DefaultRanges, TheGridSizeIsTheProductOfTheLevels) {
  for (std::size_t nodes : {1, 2, 5, 8, 9, 30, 400}) {
    SCOPED_TRACE(nodes);
    const GridSize grid = default_grid_size(chain(nodes));
    const double log10 = nodes * std::log10(4.0) + (nodes - 1) * std::log10(9.0);
    EXPECT_NEAR(grid.log10, log10, 1e-9);
    if (log10 < 15) {
      EXPECT_EQ(grid.text, std::to_string(static_cast<long long>(
                               std::llround(std::pow(4.0, nodes) * std::pow(9.0, nodes - 1)))));
    } else {
      const double exponent = std::floor(log10);
      char expected[64];
      std::snprintf(expected, sizeof expected, "about %.2g x 10^%.0f",
                    std::round(std::pow(10, log10 - exponent) * 10) / 10, exponent);
      EXPECT_EQ(grid.text, expected);
    }
  }
}

// A source with k activating links has the scale 1 + k; its links' thresholds a tenth,
// once and ten times that.
TEST(DefaultRanges, ThresholdsFollowTheSourcesScale) {
  ImportedNetwork network = chain(3);
  network.add_link(2, 1, true, 9);
  network.add_link(0, 1, false, 10);
  EXPECT_EQ(threshold_scales(network), (std::vector<double>{1, 3, 2}));
  EXPECT_EQ(range_text("gamma", threshold_range(3)), "gamma[0.3:10:30]");
  EXPECT_EQ(range_text("beta", kDefaultBasal), "beta[0.1:10:1]");
  EXPECT_EQ(range_text("eta", kDefaultHill), "eta[1:2:4]");
  // beta and delta of 3 nodes, gamma and eta of 4 links.
  EXPECT_EQ(default_factor_count(network), 3u * 2 + 4u * 2);
}

}  // namespace
