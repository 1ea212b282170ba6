/*
 * Checks read_effects on small sensitivity tables that line_of builds and the tests write to
 * Sensitivity.dat. One test compares the statistics with numbers worked out by hand for two
 * parameters and two nodes, one of which has no finite value. The other gives it tables and paths
 * it must refuse and compares the start of each message.
 */
#include "sensitivity/global_effects.h"

#include <gtest/gtest.h>

#include <cmath>

#include "testing/helpers.h"

namespace {

// A line of the sensitivity table for parameter p: labels, the largest, the sensitivities and
// the two conditions (their numbers do not matter here).
std::string line_of(int p, const std::string& sensitivities) {
  return " S[0," + std::to_string(p) + "] S[1," + std::to_string(p) + "]\t 9\t" + sensitivities +
         "\t 1 2\t 3 4\t 2 2\t 5 6\n";
}

TEST(GlobalEffects, StatisticsOfTheFiniteSensitivities) {
  ScratchDir scratch;
  // The lines of parameters 1 and 4 are mixed, so a line must be assigned by its labels, not by
  // its place.
  write_file("Sensitivity.dat", line_of(1, " 0.5 inf") + line_of(1, " -1.5 nan") +
                                    line_of(4, " 2 -inf") + line_of(1, " 2 -nan") +
                                    line_of(4, " 4 nan"));
  Effects effects;
  ASSERT_EQ(read_effects("Sensitivity.dat", {1, 4}, 2, &effects), "");
  // Parameter 1, node 0: 0.5, -1.5, 2.
  EXPECT_NEAR(effects[0][0].mu_star, 4.0 / 3, 1e-12);
  EXPECT_NEAR(effects[0][0].mu, 1.0 / 3, 1e-12);
  const double m = 1.0 / 3;
  // Divides by the 3 finite values, not by 2: sigma is the population deviation.
  EXPECT_NEAR(effects[0][0].sigma,
              std::sqrt(((0.5 - m) * (0.5 - m) + (-1.5 - m) * (-1.5 - m) + (2 - m) * (2 - m)) / 3),
              1e-12);
  // Node 1 has no finite sensitivity to parameter 1 or 4.
  for (int k = 0; k < 2; ++k) {
    EXPECT_TRUE(std::isnan(effects[k][1].mu_star)) << k;
    EXPECT_TRUE(std::isnan(effects[k][1].mu)) << k;
    EXPECT_TRUE(std::isnan(effects[k][1].sigma)) << k;
  }
  // Parameter 4, node 0: 2, 4.
  EXPECT_NEAR(effects[1][0].mu_star, 3, 1e-12);
  EXPECT_NEAR(effects[1][0].mu, 3, 1e-12);
  EXPECT_NEAR(effects[1][0].sigma, 1, 1e-12);
}

TEST(GlobalEffects, RefusesWhatIsNoSensitivityLineOfAVariedParameter) {
  ScratchDir scratch;
  // Parameter 2 is not among the varied {1, 4}; the second table has one sensitivity where two
  // nodes need two.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {line_of(2, " 1 1"), "line 1 of Sensitivity.dat is not a sensitivity line"},
      {line_of(1, " 1 1") + line_of(1, " 1"), "line 2 of Sensitivity.dat is not"},
      {line_of(1, " 1 x"), "line 1 of Sensitivity.dat is not"},
      {"garbage\n", "line 1 of Sensitivity.dat is not"},
  };
  for (const auto& [text, why] : cases) {
    write_file("Sensitivity.dat", text);
    Effects effects;
    // rfind(why, 0) is 0 just when the message starts with why, so its ending stays free.
    EXPECT_EQ(read_effects("Sensitivity.dat", {1, 4}, 2, &effects).rfind(why, 0), 0u) << text;
  }
  Effects effects;
  EXPECT_EQ(read_effects("none.dat", {1}, 2, &effects).rfind("none.dat cannot be opened", 0), 0u);
  // A directory opens but cannot be read.
  run_program("mkdir adirectory");
  // The expected start stops at "cannot be", so a failure on opening passes as well as one on
  // reading.
  EXPECT_EQ(read_effects("adirectory", {1}, 2, &effects).rfind("adirectory cannot be", 0), 0u);
}

}  // namespace
