// The search for every stable state is compiled beside the solver, in case a set oscillates;
// when none does and the network has no positive circuit, the run stops that compile instead of
// waiting for it. Against the real g++, GSL, mpirun and R; g++ is reached through a script
// that notes when the search's compile starts and ends.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "testing/background_run.h"
#include "testing/helpers.h"

namespace {

const char kExample[] =
    "{\nA (beta[0.001:2:0.1];delta[0.1:3:20])\nB (beta[0.001:2:0.001];delta[1:2:1])\n"
    "C (beta[0.001:2:0.001];delta[1:2:1])\n}\n[\nA + B (alpha[1:2:1];gamma[1:2:1];eta[1.5:2:3])\n"
    "B + C (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\nC - B (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\n"
    "]\nCPUs = 2\n";
const char kToggle[] =
    "{\nA (beta[0.01:2:0.01];delta[0.5:2:1])\nB (beta[0.01:2:0.01];delta[1:2:1])\n}\n[\n"
    "A - B (alpha[1:3:9];gamma[1:2:1];eta[2:1.5:3])\nB - A (alpha[1:3:9];gamma[1:2:1];eta[2:2:2])\n"
    "]\nCPUs = 2\n";

TEST(SearchCompile, StoppedWhenNoSetNeedsItAndWaitedForWhenTheSearchRuns) {
  struct Case {
    const char* network;
    const char* input;
    const char* delay;  // seconds the noted compile of STATES.cc waits before it compiles
    bool waited_for;
  } cases[] = {
      {"the example: a negative circuit, no set oscillates", kExample, "60", false},
      {"a toggle switch: the search runs", kToggle, "1", true},
  };
  for (const Case& c : cases) {
    ScratchDir root;
    const std::string viewer_path = install_stand_in_viewer(root.path() + "/tools");
    const std::string noting = root.path() + "/noting", notes = root.path() + "/notes";
    run_program("mkdir -p " + shell_quote(noting) + " " + shell_quote(notes));
    write_file(noting + "/g++", "#!/bin/sh\ncase \"$*\" in *STATES.cc*)\n  touch " +
                                    shell_quote(notes + "/started") + "\n  sleep " + c.delay +
                                    "\n  touch " + shell_quote(notes + "/ended") +
                                    " ;;\nesac\nexec /usr/bin/g++ \"$@\"\n");
    chmod((noting + "/g++").c_str(), 0755);
    const std::string run_dir = root.path() + "/run";
    run_program("mkdir -p " + shell_quote(run_dir));
    write_file(run_dir + "/screen.inp", c.input);
    const RunResult run = run_program("cd " + shell_quote(run_dir) +
                                          " && PATH=" + shell_quote(noting + ":" + viewer_path) +
                                          " " + PELMARIN_BINARY + " screen.inp",
                                      "E\n");
    ASSERT_EQ(run.status, 0) << c.network << run.out << run.err;
    EXPECT_TRUE(file_exists(notes + "/started")) << c.network;
    EXPECT_EQ(file_exists(notes + "/ended"), c.waited_for) << c.network;
    EXPECT_EQ(file_exists(run_dir + "/module_SSODE/STATES"), c.waited_for) << c.network;
    EXPECT_FALSE(file_exists(run_dir + "/STATES.cc")) << c.network;
    EXPECT_TRUE(processes_in(run_dir).empty()) << c.network << ": a compile is left running";
    const std::string states = read_file(run_dir + "/RESULTS/SteadyState_states.dat");
    EXPECT_EQ(states.rfind("No positive circuit", 0) == 0, !c.waited_for) << states;
  }
}

}  // namespace
