/*
 * Checks the design functions against small networks written as input text and loaded through the
 * real reader. The expected factors and counts are worked out by hand from the ranges, and records
 * are checked by a round trip and by malformed examples.
 */
#include "design/design.h"

#include <gtest/gtest.h>

#include <string>

#include "network/reader.h"
#include "network/tables.h"
#include "testing/helpers.h"

namespace {

// The design and the network tables are globals, so each test starts from the grid and leaves
// neither behind for the next.
class Design : public ::testing::Test {
 protected:
  void SetUp() override { SCREEN_DESIGN = {}; }
  void TearDown() override {
    SCREEN_DESIGN = {};
    reset_network_tables();
  }
  // A failed assertion here returns from this helper only; the calling test goes on.
  void load(const std::string& input) {
    write_file("screen.inp", input);
    ASSERT_FALSE(load_network("screen.inp").has_value());
  }
  ScratchDir dir_;
};

// Every parameter with two levels or more is a factor, between its first and last level as the
// enumeration takes them; a range whose step passes its stop at once is none.
TEST_F(Design, FactorsAreTheParametersOfSeveralLevels) {
  // Three ranges have several levels: beta_X five (0.01 to 100), delta_X five (0.1 to 8.1),
  // eta_XaY four (1 to 3.375). delta_Y has one, since 20 is already past 10.
  load(
      "{\nX (beta[0.01:10:100];delta[0.1:3:10])\nY (beta[1:2:1];delta[1:20:10])\n}\n[\n"
      "X + Y (alpha[1:2:1];gamma[1:2:1];eta[1:1.5:4])\n]\nCPUs = 3\n");
  const std::vector<Factor> factors = design_factors();
  ASSERT_EQ(factors.size(), 3u);
  EXPECT_EQ(factors[0].name, "beta_X");
  EXPECT_DOUBLE_EQ(factors[0].low, 0.01);
  EXPECT_NEAR(factors[0].high, 100, 1e-12);
  EXPECT_EQ(factors[1].name, "delta_X");
  EXPECT_NEAR(factors[1].high, 8.1, 1e-12);  // 0.1·3^4: the last level below 10
  EXPECT_EQ(factors[2].name, "eta_XaY");
  EXPECT_NEAR(factors[2].high, 1.5 * 1.5 * 1.5, 1e-12);
  SCREEN_DESIGN = {true, 1024, false};
  // Three factors need 2 + 3 matrices for each base point, and 2 + 2·3 = 8 with second order.
  EXPECT_EQ(design_conditions(), 1024 * 5);
  EXPECT_EQ(sampled_conditions_line(), "Sampled conditions (Sobol', N = 1024, 3 factors) = 5120");
  SCREEN_DESIGN.second_order = true;
  EXPECT_EQ(design_conditions(), 1024 * 8);
  SCREEN_DESIGN = {};
  // The grid multiplies the level counts; the constant parameters each contribute 1.
  EXPECT_EQ(design_conditions(), 5 * 5 * 4);
  EXPECT_FALSE(check_design().has_value());
}

TEST_F(Design, SampleOfANetworkWithoutAFactorIsRefused) {
  load(
      "{\nX (beta[1:2:1];delta[1:2:1])\nY (beta[1:2:1];delta[1:2:1])\n}\n[\n"
      "X + Y (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\n]\nCPUs = 1\n");
  // The same network passes as a grid, so the refusal below comes from sampling alone.
  EXPECT_FALSE(check_design().has_value());
  SCREEN_DESIGN = {true, 64, false};
  const Refused refused = check_design();
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->status, 64);
  EXPECT_NE(refused->lines[0].find("--sample"), std::string::npos);
}

TEST_F(Design, SizesAndRecords) {
  for (long long n : {8LL, 16LL, 1024LL, 1LL << 30}) EXPECT_TRUE(is_sample_size(n)) << n;
  for (long long n : {0LL, 1LL, 2LL, 4LL, 12LL, 1000LL, -8LL}) EXPECT_FALSE(is_sample_size(n)) << n;
  const ScreenDesign designs[] = {{}, {true, 256, false}, {true, 4096, true}};
  for (const ScreenDesign& design : designs) {
    // Starts with values that none of the records hold, so a field the parser failed to reset or
    // set would show.
    ScreenDesign back{true, 1, true};
    ASSERT_TRUE(design_from_record(design_record(design), &back)) << design_record(design);
    EXPECT_EQ(back.sampled, design.sampled);
    EXPECT_EQ(back.points, design.points);
    EXPECT_EQ(back.second_order, design.second_order);
  }
  EXPECT_EQ(design_record({true, 256, true}), "sampled 256 second-order");
  EXPECT_EQ(design_description({true, 256, true}),
            "the sampled design (Sobol', N = 256, second order)");
  ScreenDesign ignored;
  // The first two lack a size, 100 is no power of two, and the last two have a third word other
  // than second-order.
  for (const char* bad :
       {"grid", "sampled", "sampled 100", "sampled 64 third-order", "sampled 64 x y"})
    EXPECT_FALSE(design_from_record(bad, &ignored)) << bad;
}

}  // namespace
