#include "runner/progress.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "testing/helpers.h"
#include "testing/pseudo_terminal.h"

namespace {

TEST(LineCounter, CountsOnlyWhatWasAddedSinceTheLastCall) {
  ScratchDir dir;
  LineCounter counter("results_CPU1");
  EXPECT_EQ(counter.count(), 0);  // not there yet
  std::ofstream out("results_CPU1");
  // Flushed because the counter opens the file itself; "partial" has no line end yet and counts
  // only once the next write completes it.
  out << " 1 \t  2\n 3 \t  4\n partial" << std::flush;
  EXPECT_EQ(counter.count(), 2);
  out << " line\n" << std::flush;
  EXPECT_EQ(counter.count(), 3);
  EXPECT_EQ(counter.count(), 3);
}

TEST(ProgressText, ConditionsAndProcesses) {
  struct Case {
    std::int64_t done, total;
    double seconds;
    const char* text;
  };
  const Case cases[] = {
      {0, 20000, 0.5, "  0 / 20000 conditions (0.0%)"},
      {5000, 20000, 2.0, "  5000 / 20000 conditions (25.0%), 2500 conditions/s, about 6 s left"},
      {100, 1000000, 10.0,
       "  100 / 1000000 conditions (0.0%), 10 conditions/s, about 27 h 46 min left"},
      {1000, 2000, 100.0,
       "  1000 / 2000 conditions (50.0%), 10 conditions/s, about 1 min 40 s left"},
      {7, 7, 1.0, "  7 / 7 conditions (100.0%), 7 conditions/s, about 0 s left"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_condition_progress(c.done, c.total, c.seconds), c.text);
    // The same named by its stage, the counts unchanged.
    EXPECT_EQ(format_stage_progress("steady states, solver", c.done, c.total, c.seconds),
              "  steady states, solver: " + std::string(c.text).substr(2));
  }
}

// On a real terminal the line is drawn, each line over the one before (a shorter one leaves
// nothing of the longer behind), and erased once; with nothing drawn nothing is erased.
TEST(Progress, DrawnAndErasedOnATerminal) {
  const TerminalResult run = run_on_terminal([] {
    if (!progress_wanted()) std::_Exit(3);
    erase_progress_line();
    draw_progress_line("  1 / 20 conditions (5.0%)");
    draw_progress_line("  2 / 20");
    erase_progress_line();
    erase_progress_line();
  });
  EXPECT_EQ(run.status, 0) << "a terminal on standard error wants the line";
  EXPECT_EQ(run.terminal, "\r  1 / 20 conditions (5.0%)\033[K\r  2 / 20\033[K\r\033[K");
}

}  // namespace
