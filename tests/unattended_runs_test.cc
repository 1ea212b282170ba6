// Runs nobody watches: started under nohup or as a background job, their
// standard output piped into a reader that quits. Real runs of the built
// Pelmarin; only the image viewer is a stand-in. Every run has a time limit.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "testing/background_run.h"
#include "testing/binary_test.h"
#include "testing/daemons.h"
#include "testing/example_texts.h"
#include "testing/helpers.h"

namespace {

using UnattendedRuns = BinaryTest;

// The marks of a complete run of the example on one core.
void expect_complete(const std::string& out) {
  EXPECT_EQ(split_lines(read_file("RESULTS/SteadyState.dat")).size(), 7u);
  EXPECT_EQ(split_lines(read_file("RESULTS/Sensitivity.dat")).size(), 6u);
  EXPECT_EQ(list_dir("RESULTS/PCA_Sensitivity").size(), 5u);
  EXPECT_FALSE(file_exists("tmp_interrupted_run"));
  EXPECT_EQ(out.find("---> Run interrupted"), std::string::npos) << out;
}

// SIGHUP and SIGINT ignored when Pelmarin starts (nohup, a background job of a shell) stay
// ignored, at the prompt and while the modules run; caught, SIGHUP at the prompt stops the run.
TEST_F(UnattendedRuns, SignalsIgnoredAtTheStartStayIgnored) {
  write_file("in.inp", example_input("0.001:2:0.1", 1));
  {
    BackgroundPelmarin watched(viewer_path_, "in.inp", "watched");
    ASSERT_TRUE(wait_until([&] { return watched.out().find("(E / R)") != std::string::npos; }, 60));
    kill(watched.pid(), SIGHUP);
    EXPECT_EQ(watched.wait(), 129) << watched.out();
  }
  BackgroundPelmarin run(viewer_path_, "in.inp", "nohup", "trap '' HUP INT;");
  ASSERT_TRUE(wait_until([&] { return run.out().find("(E / R)") != std::string::npos; }, 60));
  kill(run.pid(), SIGHUP);
  kill(run.pid(), SIGINT);
  run.answer("E\n");
  ASSERT_TRUE(wait_until([] { return file_exists("tmp_interrupted_run"); }, 120)) << run.out();
  kill(run.pid(), SIGHUP);
  kill(run.pid(), SIGINT);
  EXPECT_EQ(run.wait(), 0) << run.out() << read_file("nohup.err");
  expect_complete(run.out());
}

// A reader of standard output that quits after the first line: the run goes on to its end
// with status 0 and says the rest on standard error.
TEST_F(UnattendedRuns, AReaderOfStandardOutputThatQuits) {
  write_file("in.inp", example_input("0.001:2:0.1", 1));
  const RunResult run =
      run_program("( PATH=" + shell_quote(viewer_path_) + " timeout 300 " + PELMARIN_BINARY +
                      " in.inp; echo $? > status ) | " + "head -n 1 > first_line",
                  "E\n");
  EXPECT_EQ(read_file("status"), "0\n") << run.out << run.err;
  EXPECT_EQ(read_file("first_line"), "\n");
  for (const char* line :
       {"---> Job launched, calculating...\n", "* Run principal component analysis (PCA) *\n"})
    EXPECT_NE(run.err.find(line), std::string::npos) << line << run.err;
  expect_complete(run.err);
}

}  // namespace
