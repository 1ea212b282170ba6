#include "run/feasibility.h"

#include <gtest/gtest.h>

namespace {

// Durations as a person reads them, from seconds to the years of a screen that cannot be run.
TEST(Feasibility, DurationsAsTheyAreRead) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {0.46, "0.5 s"},
      {12.34, "12 s"},
      {89, "89 s"},
      {90, "1.5 min"},
      {3000, "50 min"},
      {5400, "1.5 h"},
      {86400, "24 h"},
      {3 * 86400, "3 days"},
      {400 * 86400.0, "1.1 years"},
      {3.15576e13, "1e+06 years"},
  };
  for (const auto& c : cases) EXPECT_EQ(duration_text(c.seconds), c.text) << c.seconds;
}

// The solver's share and the sets solved again divide among the processes; the fixed costs and
// the analyses do not.
TEST(Feasibility, TheSolversShareDividesAmongItsProcesses) {
  for (const double diverged : {0.0, 0.5}) {
    const double one = estimated_run_seconds(1e6, 1e-3, diverged, 1);
    const double eight = estimated_run_seconds(1e6, 1e-3, diverged, 8);
    const double none = estimated_run_seconds(1e6, 0, 0, 1);
    EXPECT_NEAR((one - none) / (eight - none), 8, 1e-9) << diverged;
    EXPECT_GT(none, 0);
    EXPECT_LT(estimated_run_seconds(10, 1e-3, diverged, 1), one);
  }
  EXPECT_LT(estimated_run_seconds(1e6, 1e-3, 0, 1), estimated_run_seconds(1e6, 1e-3, 0.5, 1));
}

}  // namespace
