// The console of whole runs of the built Pelmarin, compared whole against the expected texts:
// a ring of three inhibitions, some of whose sets oscillate, and the same run stopped in its
// PCA and resumed with another --states value. Only what varies from run to run is replaced
// (testing/console_text.h).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <regex>
#include <string>

#include "testing/background_run.h"
#include "testing/binary_test.h"
#include "testing/console_text.h"
#include "testing/daemons.h"
#include "testing/expected_text.h"
#include "testing/helpers.h"

namespace {

// The ring of three inhibitions over 2,000 conditions; 161 of them oscillate.
const char kRing[] =
    "#comment_start#\nA ring of three inhibitions\n#comment_end#\n"
    "{\nA (beta[1:4:256];delta[1:2:1])\nB (beta[1:4:256];delta[1:2:1])\n"
    "C (beta[1:4:256];delta[1:2:1])\n}\n[\n"
    "A - B (alpha[1:2:1];gamma[1:2:1];eta[1:2:8])\nB - C (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\n"
    "C - A (alpha[1:2:1];gamma[1:2:1];eta[1:2:8])\n]\nCPUs = 2\n";

class Console : public BinaryTest {
 protected:
  void SetUp() override {
    BinaryTest::SetUp();
    write_file("ring.inp", kRing);
  }
};

TEST_F(Console, OfAnOscillatingRing) {
  const RunResult run = pelmarin("ring.inp", "E\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(normalised_console(run.out), expected_text("tests/testdata/ring_console.expected"));
  EXPECT_EQ(run.err, "");
  // The list keeps its sets under a header that says they oscillate.
  const std::string list = read_file("uncomplete_runs.par");
  EXPECT_EQ(
      list.rfind("\n\n WARNING ! Steady state not reached: 161 of these parameter sets oscillate "
                 "(RESULTS/SteadyState_status.dat gives each set's outcome). An oscillating set "
                 "keeps changing whatever tmax and time step (h): it has no steady state to "
                 "reach.\n\nProblems with following parameter sets: \n\n\n",
                 0),
      0u);
  EXPECT_EQ(split_lines(list).size(), 7u + 161u);
  // The 161 the console and the list's header say are the rows the status table says oscillate.
  std::size_t oscillating = 0;
  for (const std::string& row : split_lines(read_file("RESULTS/SteadyState_status.dat")))
    oscillating += row.find("\toscillation\t") != std::string::npos;
  EXPECT_EQ(oscillating, 161u);
}

TEST_F(Console, OfAResumeThatIgnoresANewStatesValue) {
  {
    BackgroundPelmarin run(viewer_path_, "ring.inp", "stopped");
    run.answer("E\n");
    // Stopped while R analyses the tables: every earlier stage finished.
    ASSERT_TRUE(wait_until(
        [] { return file_exists("module_PCA/PCA_Sensitivity/runfile_PCA.r.Rout"); }, 300))
        << run.out();
    kill(run.pid(), SIGTERM);
    EXPECT_EQ(run.wait(120), 128 + SIGTERM);
    ASSERT_TRUE(wait_until([&] { return processes_in(run_dir_->path()).empty(); }, 60));
  }
  const RunResult resumed = pelmarin("--resume --states 4 ring.inp", "", "", "timeout 600");
  ASSERT_EQ(resumed.status, 0) << resumed.out << resumed.err;
  // The global step ends within milliseconds of the PCA's start: whether the stop came before
  // or after it, and so which stages were left to do, is the one thing that varies.
  const std::string console = std::regex_replace(
      normalised_console(resumed.out),
      std::regex("(---> Resuming: all 2,000 steady states done and checked; )[a-zA-Z ]+ to do"),
      "$1<stages> to do");
  EXPECT_EQ(console, expected_text("tests/testdata/resume_console.expected"));
}

}  // namespace
