// Long screens: interruption of a real run, the hostfile route of the
// launcher, and inputs that are large but valid.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "testing/binary_test.h"
#include "testing/example_texts.h"
#include "testing/helpers.h"

namespace {

using LongScreens = BinaryTest;

std::size_t line_count(const std::string& path) { return split_lines(read_file(path)).size(); }

// Starts Pelmarin answered E, waits until the solvers have written results,
// sends the signal and returns the status as the shell sees it.
int interrupt_running_screen(const std::string& path, int signal_number) {
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("PATH", path.c_str(), 1);
    if (!freopen("answer", "r", stdin) || !freopen("out", "w", stdout) ||
        !freopen("err", "w", stderr))
      _exit(99);
    execl(PELMARIN_BINARY, "Pelmarin", "long.inp", static_cast<char*>(nullptr));
    _exit(98);
  }
  for (int i = 0; i < 3000 && line_count("results_CPU1") < 10; ++i) usleep(20000);
  kill(pid, signal_number);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Whether any process other than this test works in the directory.
bool process_left_in(const std::string& dir) {
  for (const std::string& pid : list_dir("/proc")) {
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    if (std::stoi(pid) == getpid()) continue;
    char target[4096];
    const ssize_t n = readlink(("/proc/" + pid + "/cwd").c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == dir) return true;
  }
  return false;
}

TEST_F(LongScreens, InterruptionStopsTheRunAndTheNextRunCleansUp) {
  const struct {
    int number;
    const char* name;
  } kSignals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
  for (const auto& interruption : kSignals) {
    SCOPED_TRACE(interruption.name);
    const int signal_number = interruption.number;
    // 46,200 conditions on four cores: far more than the test waits for.
    std::string text = example_input("1e-06:2:1", 4);
    text.replace(text.find("delta[1:2:1])\nB"), 13, "delta[0.5:2:512])");
    text.replace(text.find("gamma[1:2:1]"), 12, "gamma[0.01:2:100]");
    text.replace(text.rfind("eta[1:2:1]"), 10, "eta[1:1.1:4]");
    write_file("long.inp", text);
    write_file("answer", "E\n");
    const int status = interrupt_running_screen(viewer_path_, signal_number);
    EXPECT_EQ(status, 128 + signal_number);
    const std::string out = read_file("out");
    EXPECT_NE(out.find("* Calculate steady-state activities *"), std::string::npos);
    EXPECT_NE(out.find(std::string("---> Run interrupted by ") + interruption.name),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("* Compute sensitivity analysis *"), std::string::npos);
    EXPECT_EQ(out.find("  -> done"), std::string::npos);
    bool left = true;
    for (int i = 0; i < 50 && left; ++i) {
      left = process_left_in(run_dir_->path());
      if (left) usleep(100000);
    }
    EXPECT_FALSE(left) << "a program of the interrupted run still runs";

    // The next executed run, with one core, cleans and runs normally: no
    // result of the interrupted run's other blocks gets into its table.
    write_file("short.inp", example_input("0.001:2:0.1", 1));
    const RunResult next = pelmarin("short.inp", "E\n");
    EXPECT_EQ(next.status, 0) << next.out << next.err;
    EXPECT_EQ(line_count("RESULTS/SteadyState.dat"), 7u);
    EXPECT_EQ(line_count("RESULTS/Sensitivity.dat"), 6u);
    EXPECT_EQ(list_dir("module_SSODE"), steady_state_module_files(1));
    // Nothing of the interrupted run is left beside them.
    EXPECT_EQ(list_dir("."), (std::vector<std::string>{
                                 "RESULTS", "answer", "err", "graphviz_network.dot",
                                 "graphviz_network.svg", "long.inp", "module_PCA", "module_REPORT",
                                 "module_SENS", "module_SSODE", "out", "short.inp"}));
    EXPECT_EQ(std::system("rm -rf ./*"), 0);
  }
}

// OpenMPI reads the hostfile from its own environment; the command lines stay
// as they are. With oversubscription switched off by the user, the slot count
// of the hostfile decides whether the launch goes through.
TEST_F(LongScreens, HostfileThroughTheLaunchersEnvironment) {
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  write_file("screen.inp", example_input("0.001:2:0.1", 2));
  const std::string environment =
      "OMPI_MCA_rmaps_base_oversubscribe=0 "
      "OMPI_MCA_orte_default_hostfile=" +
      shell_quote(run_dir_->path() + "/hosts");

  write_file("hosts", std::string(host) + " slots=2\n");
  const RunResult fits = pelmarin("screen.inp", "E\n", environment);
  EXPECT_EQ(fits.status, 0) << fits.err;
  EXPECT_EQ(line_count("RESULTS/SteadyState.dat"), 7u);

  // Too few slots: mpirun refuses the launch and the run says so.
  write_file("hosts", std::string(host) + " slots=1\n");
  const RunResult too_few = pelmarin("screen.inp", "E\n", environment);
  EXPECT_EQ(too_few.status, 60);
  EXPECT_NE(too_few.err.find("not enough slots"), std::string::npos);
  EXPECT_NE(too_few.out.find("  executing SSODE module \n  -> incomplete: "
                             "RESULTS/SteadyState.dat holds 0 complete lines for the 7 "
                             "parameter sets"),
            std::string::npos)
      << too_few.out;
  EXPECT_EQ(line_count("RESULTS/SteadyState.dat"), 0u);
}

// 200 nodes and 1,000 links, nothing varied: one condition, run to the end; its state is an
// unstable point, so no row is left for the PCA: the module says so of every plot and is
// complete.
TEST_F(LongScreens, LargeNetworkWithNothingVaried) {
  std::ostringstream in;
  in << "{\n";
  for (int i = 0; i < 200; ++i) in << "N" << i << " (beta[0.001:2:0.001];delta[1:2:1])\n";
  in << "}\n[\n";
  // Five distinct targets for every source: no link name repeats.
  for (int l = 0; l < 1000; ++l) {
    const int source = l % 200, round = l / 200, target = (source + 1 + 37 * round) % 200;
    in << "N" << source << (round % 2 == 1 ? " - " : " + ") << "N" << target
       << " (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\n";
  }
  in << "]\nCPUs = 2\n";
  write_file("large.inp", in.str());
  const RunResult run = pelmarin("large.inp", "E\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("  executing SSODE module \n  -> done\n"), std::string::npos);
  EXPECT_NE(run.out.find("  executing SENS module \n  -> done\n"), std::string::npos);
  EXPECT_NE(run.out.find("  executing PCA module \n  -> histogram.png skipped: a PCA needs two "
                         "rows or more: the steady-state table has none\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("  -> loadings-hc.png skipped: a PCA needs two rows or more: the "
                         "sensitivity table has none\n  -> done\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Total combination of conditions screened = 1\n"), std::string::npos);
  const std::vector<std::string> lines = split_lines(read_file("RESULTS/SteadyState.dat"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(split_fields(lines[0]).size(), 2u * 200 + 3u * 1000 + 200);
  EXPECT_EQ(read_file("RESULTS/Sensitivity.dat"), "");
}

// A comment line of 16 MB is read like any other.
TEST_F(LongScreens, InputWithAVeryLongLine) {
  std::string text = "#comment_start# ";
  text.reserve(17 << 20);
  for (int i = 0; i < (8 << 20); ++i) text += "x ";
  text += "#comment_end#\n" + example_input("0.001:2:0.1", 1);
  write_file("long_line.inp", text);
  const RunResult run = pelmarin("long_line.inp", "r\n");
  EXPECT_EQ(run.status, 103);
  EXPECT_NE(run.out.find("Total combination of conditions screened = 7\n"), std::string::npos);
}

// A 101 MB input of 20 million comment words: its word list (32 bytes a word, 640 MB) is
// allocated once. Grown by doubling it took about 1.06 GB; the bound leaves a quarter of the
// list and the file's size for the rest.
TEST_F(LongScreens, AHundredMegabyteInputTakesLittleMoreThanItsWordList) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "under AddressSanitizer every allocation carries redzones: the peak says "
                  "nothing of the word list";
#endif
  {
    std::ofstream text("huge.inp");
    text << "#comment_start#\n";
    const std::string line = [] {
      std::string words;
      for (int w = 0; w < 20; ++w) words += "word ";
      return words + "\n";
    }();
    for (int i = 0; i < 1000000; ++i) text << line;
    text << "#comment_end#\n" << example_input("0.001:2:0.1", 1);
  }
  const RunResult run = pelmarin("huge.inp", "r\n");
  EXPECT_EQ(run.status, 103);
  rusage children{};
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &children), 0);
  const long list_kb = 20000000L * 32 / 1024;
  EXPECT_LT(children.ru_maxrss, list_kb + list_kb / 4 + 100 * 1024);
}

}  // namespace
