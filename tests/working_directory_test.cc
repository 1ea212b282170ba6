// The working directory stays the user's: his files, whatever their names, are
// neither moved, removed nor collected; one run at a time; a run that ended
// early is cleaned up by the next. Real runs of the built Pelmarin; only the
// image viewer is a stand-in. Every run has a time limit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "testing/background_run.h"
#include "testing/binary_test.h"
#include "testing/daemons.h"
#include "testing/example_texts.h"
#include "testing/helpers.h"
#include "testing/second_user.h"

namespace {

class WorkingDirectory : public BinaryTest {
 protected:
  // Ended after five minutes, so that a run that hangs fails instead of holding up the suite.
  RunResult pelmarin(const std::string& args, const std::string& input = "") {
    return BinaryTest::pelmarin(args, input, "", "timeout 300");
  }
};

const char* const kLockFile = ".pelmarin.lock";

// The example's beta_A values, one row each, in the order of the table.
void expect_the_example_screen(const std::string& path) {
  const std::vector<std::string> lines = split_lines(read_file(path));
  const char* const beta_a[] = {"0.001", "0.002", "0.004", "0.008", "0.016", "0.032", "0.064"};
  ASSERT_EQ(lines.size(), 7u) << read_file(path);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::vector<std::string> fields = split_fields(lines[n]);
    ASSERT_EQ(fields.size(), 18u) << lines[n];
    EXPECT_EQ(fields[3], beta_a[n]);
  }
}

// 46,200 conditions: far more than the tests let run.
std::string long_screen(int cpus) {
  std::string text = example_input("1e-06:2:1", cpus);
  text.replace(text.find("delta[1:2:1])\nB"), 13, "delta[0.5:2:512])");
  text.replace(text.find("gamma[1:2:1]"), 12, "gamma[0.01:2:100]");
  text.replace(text.rfind("eta[1:2:1]"), 10, "eta[1:1.1:4]");
  return text;
}

// Every entry of the directory with its content (directories as "<dir>").
std::vector<std::string> snapshot() {
  std::vector<std::string> entries;
  for (const std::string& name : list_dir(".")) {
    const std::vector<std::string> inside = list_dir(name);
    entries.push_back(name + "=" + (inside.empty() ? read_file(name) : "<dir>"));
  }
  return entries;
}

// The directory's names without uncomplete_runs.par, which a solver may begin at any time.
std::vector<std::string> names_but_the_unsettled_list() {
  std::vector<std::string> names = list_dir(".");
  names.erase(std::remove(names.begin(), names.end(), "uncomplete_runs.par"), names.end());
  return names;
}

// Files whose names begin like the working files of the modules, and an input file named like
// the solver's files. Two complete runs later every one is there with its content, and the
// tables hold exactly the screen's rows.
TEST_F(WorkingDirectory, UsersFilesStayThroughTwoRuns) {
  const std::vector<std::vector<std::string>> planted = {
      {"tmp_mydata.txt", "my data\n"},
      {"tmp_x", "x\n"},
      {"SSODE_notes.txt", "notes on the solver\n"},
      {"SENS_paper.txt", "draft\n"},
      {"SENS.txt", "sensitivities by hand\n"},
      {"ParameterBlock_CPU_mine", " 1 2 3\n"},
      {"results_CPU_notes.txt", "notes\n"},
      // Named like a numbered working file, but not of a run on two cores.
      {"results_CPU7", " 7 7 7 \t  7 7 7\n"},
      {"results_CPU01", " 1 1 1 \t  1 1 1\n"},
      {"ParameterBlock_CPU9", " 9 9 9\n"},
      {"checked_CPU02", "0 settled -\n"},
      {"module_notes.txt", "which module next\n"},
  };
  for (const auto& file : planted) write_file(file[0], file[1]);
  write_file("SSODE_screen.inp", example_input("0.001:2:0.1", 2));

  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const RunResult result = pelmarin("SSODE_screen.inp", "E\n");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    expect_the_example_screen("RESULTS/SteadyState.dat");
    EXPECT_EQ(split_lines(read_file("RESULTS/Sensitivity.dat")).size(), 6u);
    for (const auto& file : planted) EXPECT_EQ(read_file(file[0]), file[1]) << file[0];
    EXPECT_EQ(read_file("SSODE_screen.inp"), example_input("0.001:2:0.1", 2));
    EXPECT_EQ(
        list_dir("module_SSODE"),
        (std::vector<std::string>{"ParameterBlock_CPU1", "ParameterBlock_CPU2", "SSCHECK",
                                  "SSCHECK.cc", "SSCHECK_parallel_runfile.sh", "SSODE", "SSODE.cc",
                                  "SSODE_parallel_runfile.sh", "checked_CPU1", "checked_CPU2",
                                  "make_param_blocks.sh", "results_CPU1", "results_CPU2"}));
    EXPECT_EQ(
        list_dir("module_SENS"),
        (std::vector<std::string>{"SENS", "SENS.cc", "SENS_parallel_runfile.sh",
                                  "runfile_GlobalSensitivity.r", "runfile_GlobalSensitivity.r.Rout",
                                  "tmp_sensitivity_lengths", "varied_params.par"}));
    EXPECT_EQ(list_dir("RESULTS/PCA_SteadyState").size(), 5u);
    std::vector<std::string> expected = {
        "RESULTS",    "SSODE_screen.inp", "graphviz_network.dot", "graphviz_network.svg",
        "module_PCA", "module_REPORT",    "module_SENS",          "module_SSODE"};
    for (const auto& file : planted) expected.push_back(file[0]);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(list_dir("."), expected);
  }
}

// An input file that is one of the files a run writes or removes, by its name, a link or a hard
// link, or one inside a directory the next run removes, is refused before anything is written;
// one of such a name elsewhere runs.
TEST_F(WorkingDirectory, AnInputFileNamedLikeAWorkingFileIsRefused) {
  const std::string input = example_input("0.001:2:0.1", 2);
  const char* const kNames[] = {"PCA.dat",
                                "SSODE.cc",
                                "SENS.cc",
                                "SSCHECK.cc",
                                "runfile_PCA.r",
                                "WholeParameterBlock",
                                "extract_PCA_data_ss.sh",
                                "make_param_blocks.sh",
                                "varied_params.par",
                                "resultmap.txt",
                                "uncomplete_runs.par",
                                "tmp_interrupted_run",
                                ".pelmarin.lock",
                                "graphviz_network.dot",
                                "graphviz_network.svg",
                                "compiler_complains",
                                "tmp_clean_prev_run",
                                "SSODE",
                                "ParameterBlock_CPU3",
                                "results_CPU12",
                                "checked_CPU1",
                                "tmp_sensitivity_lengths",
                                "tmp_Results_Parameters_SteadyState_sorted_par3.dat",
                                "run_PCA.sh",
                                "PCA_Sensitivity.dat"};
  struct Case {
    std::string argument, working_name, file, setup;
  };
  std::vector<Case> cases;
  for (const char* name : kNames) cases.push_back({name, name, name, ":"});
  cases.push_back({"in.inp", "PCA.dat", "in.inp", "ln -s in.inp PCA.dat"});
  cases.push_back({"in.inp", "SENS.cc", "in.inp", "ln in.inp SENS.cc"});
  cases.push_back({"sub/../SSODE.cc", "SSODE.cc", "SSODE.cc", "mkdir sub"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument + " as " + c.working_name);
    ScratchDir dir;
    write_file(c.file, input);
    ASSERT_EQ(std::system(c.setup.c_str()), 0);
    const std::vector<std::string> before = snapshot();
    const RunResult run = pelmarin(c.argument, "E\n");
    EXPECT_EQ(run.status, 64) << run.out << run.err;
    EXPECT_EQ(run.out, "---> The input file " + c.argument + " is the working file " +
                           c.working_name +
                           ", which a run writes or removes in this directory: nothing written. "
                           "Give the input another name or place, and run again.\n\n");
    EXPECT_EQ(snapshot(), before);
  }
  for (const char* directory : {"RESULTS", "module_SSODE", "module_PCA", "module_REPORT"}) {
    SCOPED_TRACE(directory);
    ScratchDir dir;
    ASSERT_EQ(mkdir(directory, 0755), 0);
    write_file(std::string(directory) + "/in.inp", input);
    const RunResult run = pelmarin(std::string(directory) + "/in.inp", "E\n");
    EXPECT_EQ(run.status, 64) << run.out << run.err;
    EXPECT_EQ(run.out, "---> The input file " + std::string(directory) + "/in.inp is inside " +
                           directory +
                           ", which the next run removes: nothing written. Give the input "
                           "another name or place, and run again.\n\n");
    EXPECT_EQ(read_file(std::string(directory) + "/in.inp"), input);
  }
  ASSERT_EQ(mkdir("screens", 0755), 0);
  write_file("screens/PCA.dat", input);
  const RunResult elsewhere = pelmarin("screens/PCA.dat", "E\n");
  EXPECT_EQ(elsewhere.status, 0) << elsewhere.out << elsewhere.err;
  expect_the_example_screen("RESULTS/SteadyState.dat");
  EXPECT_EQ(read_file("screens/PCA.dat"), input);
}

// While a run awaits its answer, a second one (another input, answered R or E) writes nothing,
// not even its result map, and names the first; once the first has ended, a run works.
TEST_F(WorkingDirectory, ASecondRunIsRefusedWhileTheFirstHoldsTheDirectory) {
  write_file("first.inp", example_input("0.001:2:0.1", 1));
  std::string other = example_input("0.001:2:0.1", 1);
  other.replace(other.find("C - B"), 5, "C + A");
  write_file("second.inp", other);

  BackgroundPelmarin first(viewer_path_, "first.inp", "first");
  ASSERT_TRUE(wait_until([&] { return first.out().find("(E / R)") != std::string::npos; }, 60));
  // The viewer is called once the diagram is complete.
  ASSERT_TRUE(wait_until([&] { return file_exists(viewer_dir_.path() + "/eog_calls.log"); }, 60));
  const std::vector<std::string> before = snapshot();
  for (const char* answer : {"R\n", "E\n"}) {
    SCOPED_TRACE(answer);
    const RunResult second = pelmarin("second.inp", answer);
    EXPECT_EQ(second.status, 75);
    EXPECT_NE(second.out.find("---> Another run (process " + std::to_string(first.pid()) +
                              ") is using this directory: nothing written, run again when it "
                              "has ended\n\n"),
              std::string::npos)
        << second.out;
    EXPECT_EQ(second.out.find("(E / R)"), std::string::npos);
    EXPECT_EQ(snapshot(), before);
  }

  first.answer("R\n");
  EXPECT_EQ(first.wait(), 103);
  EXPECT_FALSE(file_exists(kLockFile));
  const RunResult after = pelmarin("second.inp", "E\n");
  EXPECT_EQ(after.status, 0) << after.out << after.err;
  expect_the_example_screen("RESULTS/SteadyState.dat");
  EXPECT_NE(read_file("RESULTS/resultmap.txt").find("CaA"), std::string::npos);
  EXPECT_FALSE(file_exists(kLockFile));
}

// A project directory of a group (setgid, umask 002): while one user's run awaits its answer,
// another user's run is refused and told the holder; a lock file that user may not open is a
// refusal that says so. Both write nothing.
TEST_F(WorkingDirectory, TheUsersOfASharedDirectoryLockEachOtherOut) {
  const SecondUser peer = second_user();
  if (peer.name.empty()) GTEST_SKIP() << "a second user needs root (useradd, setpriv)";
  ASSERT_EQ(chown(".", 0, peer.group), 0);
  ASSERT_EQ(chmod(".", 02775), 0);
  ASSERT_EQ(chmod(viewer_dir_.path().c_str(), 0777), 0);
  write_file("in.inp", example_input("0.001:2:0.1", 1));
  const std::string as_peer = "timeout 300 " + as_second_user(peer) + " env HOME=/tmp";
  {
    BackgroundPelmarin first(viewer_path_, "in.inp", "first", "umask 002;");
    ASSERT_TRUE(wait_until([&] { return first.out().find("(E / R)") != std::string::npos; }, 60));
    // The viewer is called once the diagram is complete.
    ASSERT_TRUE(wait_until([&] { return file_exists(viewer_dir_.path() + "/eog_calls.log"); }, 60));
    const std::vector<std::string> before = snapshot();
    const RunResult second = BinaryTest::pelmarin("in.inp", "E\n", "", as_peer);
    EXPECT_EQ(second.status, 75) << second.out << second.err;
    EXPECT_NE(second.out.find("---> Another run (process " + std::to_string(first.pid()) +
                              ") is using this directory"),
              std::string::npos)
        << second.out;
    EXPECT_EQ(snapshot(), before);
    first.answer("R\n");
    EXPECT_EQ(first.wait(), 103);
  }
  write_file(kLockFile, "");
  ASSERT_EQ(chmod(kLockFile, 0600), 0);
  const std::vector<std::string> before = snapshot();
  const RunResult refused = BinaryTest::pelmarin("in.inp", "E\n", "", as_peer);
  EXPECT_EQ(refused.status, 77) << refused.out << refused.err;
  EXPECT_NE(refused.out.find("---> The lock file .pelmarin.lock of this directory cannot be "
                             "opened (Permission denied): nothing written. Its owner can let you "
                             "write it, or remove it while no run uses the directory.\n\n"),
            std::string::npos)
      << refused.out;
  EXPECT_EQ(snapshot(), before);
}

// Two runs started together: one runs to the end with its plots, the other is refused.
TEST_F(WorkingDirectory, TwoRunsStartedTogether) {
  write_file("screen.inp", example_input("0.001:2:0.1", 2));
  BackgroundPelmarin one(viewer_path_, "screen.inp", "one");
  BackgroundPelmarin two(viewer_path_, "screen.inp", "two");
  one.answer("E\n");
  two.answer("E\n");
  std::vector<int> statuses = {one.wait(), two.wait()};
  std::sort(statuses.begin(), statuses.end());
  EXPECT_EQ(statuses, (std::vector<int>{0, 75}));
  expect_the_example_screen("RESULTS/SteadyState.dat");
  EXPECT_EQ(split_lines(read_file("RESULTS/Sensitivity.dat")).size(), 6u);
  for (const char* dir : {"RESULTS/PCA_SteadyState", "RESULTS/PCA_Sensitivity"})
    EXPECT_EQ(list_dir(dir).size(), 5u) << dir;
  EXPECT_FALSE(file_exists(kLockFile));
}

// Pelmarin killed during the solver stage of a screen on four cores: its launcher and solvers
// go on and keep the directory; when they have ended, a one-core run of another input
// removes what the killed run left and holds exactly its own rows.
TEST_F(WorkingDirectory, AKilledRunIsCleanedUpByTheNextRun) {
  // Twenty-five times the sets of the long screen: its solvers outlast the compiles on a machine
  // that is busy with other tests (at five times they did not, once in a while), and they are
  // killed anyway.
  std::string screen = long_screen(4);
  screen.replace(screen.rfind("eta[1:1.1:4]"), 12, "eta[1:1.004:4]");
  write_file("long.inp", screen);
  BackgroundPelmarin killed(viewer_path_, "long.inp", "killed");
  killed.answer("E\n");
  // The programs that compile beside the solver until their first use have been built: from
  // here on only the solvers change the directory.
  const auto compiling = [this] {
    for (pid_t pid : processes_in(run_dir_->path())) {
      const std::string name = read_file("/proc/" + std::to_string(pid) + "/comm");
      for (const char* compiler : {"g++\n", "cc1plus\n", "as\n", "collect2\n", "ld\n"})
        if (name == compiler) return true;
    }
    return false;
  };
  ASSERT_TRUE(wait_until(
      [&] { return split_lines(read_file("results_CPU1")).size() >= 10 && !compiling(); }, 120))
      << killed.out();
  kill(killed.pid(), SIGKILL);
  ASSERT_EQ(killed.wait(), 128 + SIGKILL);
  ASSERT_FALSE(processes_in(run_dir_->path()).empty()) << "the killed run's programs ended";

  // Another network: its result map and diagram would differ from the killed run's.
  std::string other = example_input("0.001:2:0.1", 1);
  other.replace(other.find("C - B"), 5, "C + A");
  write_file("short.inp", other);
  const std::vector<std::string> names = names_but_the_unsettled_list();
  const std::string map = read_file("resultmap.txt");
  const std::string diagram = read_file("graphviz_network.dot");
  const RunResult refused = pelmarin("short.inp", "E\n");
  EXPECT_EQ(refused.status, 75);
  EXPECT_NE(refused.out.find("---> Another run is using this directory"), std::string::npos)
      << refused.out;
  // The killed run's solvers go on writing their results (and perhaps the list of unsettled
  // sets); the refused run adds nothing and changes nothing.
  EXPECT_EQ(names_but_the_unsettled_list(), names);
  EXPECT_EQ(read_file("resultmap.txt"), map);
  EXPECT_EQ(read_file("graphviz_network.dot"), diagram);

  // Ended as a user would end them; the lock goes with the last of them.
  for (int round = 0; round < 100 && !processes_in(run_dir_->path()).empty(); ++round) {
    for (pid_t pid : processes_in(run_dir_->path())) kill(pid, SIGKILL);
    usleep(50000);
  }
  ASSERT_TRUE(processes_in(run_dir_->path()).empty());
  for (const char* name : {"results_CPU4", "tmp_interrupted_run"})
    ASSERT_TRUE(file_exists(name)) << name;
  // A screen of this size is solved from the enumeration through pipes: no block was written.
  EXPECT_FALSE(file_exists("ParameterBlock_CPU4"));

  const RunResult next = pelmarin("short.inp", "E\n");
  EXPECT_EQ(next.status, 0) << next.out << next.err;
  expect_the_example_screen("RESULTS/SteadyState.dat");
  EXPECT_EQ(split_lines(read_file("RESULTS/Sensitivity.dat")).size(), 6u);
  // A+B+C+A is a positive circuit: the search for every steady state ran too.
  std::vector<std::string> module = steady_state_module_files(1);
  for (const char* name : {"STATES", "STATES.cc", "STATES_parallel_runfile.sh", "states_CPU1"})
    module.push_back(name);
  std::sort(module.begin(), module.end());
  EXPECT_EQ(list_dir("module_SSODE"), module);
  EXPECT_EQ(list_dir("."), (std::vector<std::string>{
                               "RESULTS", "graphviz_network.dot", "graphviz_network.svg",
                               "killed.err", "killed.out", "long.inp", "module_PCA",
                               "module_REPORT", "module_SENS", "module_SSODE", "short.inp"}));
}

// Without an argument, the user's own README.txt keeps its content; the example is written.
TEST_F(WorkingDirectory, WithoutArgumentAUsersReadmeStays) {
  const std::string own = "My project\n\nThe screens of chapter 3 live here.\n";
  write_file("README.txt", own);
  const RunResult result = pelmarin("");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read_file("README.txt"), own);
  EXPECT_EQ(read_file("example_input.inp"), std::string(kExampleInputText));
  EXPECT_NE(result.out.find("---> README.txt exists already with other content: left as it is\n"),
            std::string::npos);
}

}  // namespace

namespace {

// R removes its temporary directory (Rtmp…) through a shell line that a quote in its path
// breaks: each R of a run has one of its own in the run's module directories, removed when R
// has ended, so the user's TMPDIR is left as it was, and so is a working directory named with a
// quote.
TEST_F(WorkingDirectory, RLeavesNoTemporaryDirectoryBehindWhateverItsName) {
  const std::string tmpdir = viewer_dir_.path() + "/the lab's tmp";
  ASSERT_EQ(mkdir(tmpdir.c_str(), 0700), 0);
  const std::string quoted_dir = viewer_dir_.path() + "/Mary's screen";
  ASSERT_EQ(mkdir(quoted_dir.c_str(), 0700), 0);
  for (const std::string& dir : {run_dir_->path(), quoted_dir}) {
    SCOPED_TRACE(dir);
    write_file(dir + "/screen.inp", example_input("0.001:2:0.1", 2));
    const RunResult run = BinaryTest::pelmarin(
        "screen.inp", "E\n", "cd " + shell_quote(dir) + " && TMPDIR=" + shell_quote(tmpdir),
        "timeout 300");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(list_dir(tmpdir), std::vector<std::string>{});
    EXPECT_EQ(
        run_program("cd " + shell_quote(dir) + " && find . -name 'tmp_R' -o -name 'Rtmp*'").out,
        "");
    // R ran there: the plots are made.
    EXPECT_TRUE(file_exists(dir + "/RESULTS/GlobalSensitivity_ST.png"));
    EXPECT_TRUE(file_exists(dir + "/RESULTS/PCA_SteadyState/scores.png"));
  }
}

}  // namespace
