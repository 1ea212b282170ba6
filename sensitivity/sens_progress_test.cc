#include "sensitivity/sens_progress.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "testing/helpers.h"

namespace {

TEST(ProgressText, Parameters) {
  EXPECT_EQ(format_sensitivity_progress(2, 5), "  2 / 5 varied parameters done");
}

TEST(Progress, NothingWhenStandardErrorIsNoTerminal) {
  if (isatty(STDERR_FILENO)) GTEST_SKIP() << "standard error is a terminal here";
  EXPECT_FALSE(sensitivity_progress({"3"}));
}

// A parameter counts once it is recorded, once however often, and only when it is one of the
// run's; a last line cut short (no length yet) does not count.
TEST(Progress, CountsTheRecordedParametersOfTheRun) {
  ScratchDir dir;
  const std::vector<std::string> run = {"3", "9", "13"};
  EXPECT_EQ(recorded_parameters("record", run), 0);
  write_file("record", "");
  EXPECT_EQ(recorded_parameters("record", run), 0);
  write_file("record", "3 228\n");
  EXPECT_EQ(recorded_parameters("record", run), 1);
  write_file("record", "3 228\n9 457\n3 228\n1 500\n13");
  EXPECT_EQ(recorded_parameters("record", run), 2);
  write_file("record", "3 228\n9 457\n13 697\n");
  EXPECT_EQ(recorded_parameters("record", run), 3);
}

}  // namespace
