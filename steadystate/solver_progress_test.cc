/*
 * Checks that both builders return an empty function when standard error is not a terminal.
 */
#include "steadystate/solver_progress.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(Progress, NothingWhenStandardErrorIsNoTerminal) {
  if (isatty(STDERR_FILENO)) GTEST_SKIP() << "standard error is a terminal here";
  EXPECT_FALSE(steady_state_progress(4));
  EXPECT_FALSE(row_check_progress(4, 100));
}

}  // namespace
