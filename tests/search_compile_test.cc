// The search for every stable state is compiled beside the solver, in case a set oscillates;
// when none does and the network has no positive circuit, the run stops that compile instead of
// waiting for it. On two cores it is compiled beside the solver only when the search will run,
// and otherwise once a set oscillates. Against the real g++, GSL, mpirun and R; g++ is reached
// through a script that notes when the search's compile starts and ends; `taskset` gives a run
// two of the cores the process may use.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "runner/cores.h"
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
// Strong repression with Hill exponents 2 and 4: some sets oscillate.
const char kRepressilator[] =
    "{\nA (beta[1:2:1];delta[1:2:1])\nB (beta[1:2:1];delta[1:2:1])\n"
    "C (beta[1:2:1];delta[1:2:1])\n}\n[\n"
    "A - B (alpha[1:2:1];gamma[0.01:10:0.1];eta[1:2:4])\n"
    "B - C (alpha[1:2:1];gamma[0.01:2:0.01];eta[1:2:4])\n"
    "C - A (alpha[1:2:1];gamma[0.01:2:0.01];eta[1:2:4])\n]\nCPUs = 2\n";

struct Case {
  const char* network;
  const char* input;
  const char* delay;  // seconds the noted compile of STATES.cc waits before it compiles
  bool started, waited_for;
};

// Runs the case's screen answered "E", confined to `cores` (a `taskset -c` list) unless it is
// empty, and checks whether the search's compile started and was waited for; what the run
// wrote into RESULTS/Oscillations.dat.
std::string run_case(const Case& c, const std::string& cores) {
  SCOPED_TRACE(c.network);
  ScratchDir root;
  const std::string viewer_path = install_stand_in_viewer(root.path());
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
  const RunResult run = run_program(
      "cd " + shell_quote(run_dir) + " && PATH=" + shell_quote(noting + ":" + viewer_path) +
          (cores.empty() ? " " : " taskset -c " + cores + " ") + PELMARIN_BINARY + " screen.inp",
      "E\n");
  EXPECT_EQ(run.status, 0) << c.network << run.out << run.err;
  EXPECT_EQ(file_exists(notes + "/started"), c.started) << c.network;
  EXPECT_EQ(file_exists(notes + "/ended"), c.waited_for) << c.network;
  EXPECT_EQ(file_exists(run_dir + "/module_SSODE/STATES"), c.waited_for) << c.network;
  EXPECT_FALSE(file_exists(run_dir + "/STATES.cc")) << c.network;
  EXPECT_TRUE(processes_in(run_dir).empty()) << c.network << ": a compile is left running";
  // a search makes the table of states; without a positive circuit there is none
  if (c.input != kRepressilator) {
    EXPECT_EQ(file_exists(run_dir + "/RESULTS/SteadyState_states.dat"), c.waited_for);
  }
  return read_file(run_dir + "/RESULTS/Oscillations.dat");
}

TEST(SearchCompile, StoppedWhenNoSetNeedsItAndWaitedForWhenTheSearchRuns) {
  if (available_cores() < 3)
    GTEST_SKIP() << "the compile beside the solver needs three cores; this process may use "
                 << available_cores();
  const Case cases[] = {
      {"the example: a negative circuit, no set oscillates", kExample, "60", true, false},
      {"a toggle switch: the search runs", kToggle, "1", true, true},
  };
  for (const Case& c : cases) run_case(c, "");
}

TEST(SearchCompile, OnTwoCoresCompiledOnlyWhenTheSearchRunsOrOnceSetsOscillate) {
  const std::string two_cores = allowed_core_list(2);
  if (two_cores.empty())
    GTEST_SKIP() << "a run on two cores needs two; this process may use " << available_cores();
  const Case cases[] = {
      {"the example on two cores", kExample, "60", false, false},
      {"a toggle switch on two cores", kToggle, "1", true, true},
  };
  for (const Case& c : cases) run_case(c, two_cores);
  const Case oscillating = {"a repressilator on two cores: compiled once sets oscillate",
                            kRepressilator, "0", true, true};
  const std::string on_two_cores = run_case(oscillating, two_cores);
  EXPECT_GT(split_lines(on_two_cores).size(), 1u);
  // The same limit cycles as a run that compiled the search beside the solver.
  if (available_cores() < 3)
    GTEST_SKIP() << "the run that compiles the search beside the solver needs three cores; this "
                 << "process may use " << available_cores();
  ScratchDir again;
  const std::string viewer_path = install_stand_in_viewer(again.path());
  write_file("screen.inp", kRepressilator);
  const RunResult run = run_program(
      "PATH=" + shell_quote(viewer_path) + " " + PELMARIN_BINARY + " screen.inp", "E\n");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(read_file("RESULTS/Oscillations.dat"), on_two_cores);
}

}  // namespace
