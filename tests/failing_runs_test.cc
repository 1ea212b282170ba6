// Runs that cannot complete: each says which module is incomplete and why, and
// ends with that module's status; screens that cannot run are refused before
// anything is written or started. Against the real g++, GSL, mpirun and R; the
// failing programs are stand-ins first on PATH.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testing/background_run.h"
#include "testing/daemons.h"
#include "testing/helpers.h"
#include "testing/result_tables.h"

namespace {

// The example network with its own ranges of beta_A and of every Hill exponent.
std::string example_input(const std::string& beta_a, int cpus, const std::string& eta = "1:2:1",
                          const std::string& beta_b = "0.001:2:0.001") {
  const std::string link = " (alpha[1:2:1];gamma[1:2:1];eta[" + eta + "])\n";
  return "{\nA (beta[" + beta_a + "];delta[1:2:1])\nB (beta[" + beta_b +
         "];delta[1:2:1])\nC (beta[0.001:2:0.001];delta[1:2:1])\n}\n[\nA + B" + link + "B + C" +
         link + "C - B" + link + "]\nCPUs = " + std::to_string(cpus) + "\n";
}

// The modules in their order, and the global sensitivity step that ends the sensitivity module.
const char* const kModules[] = {"SSODE", "SENS", "global sensitivity", "PCA"};

// The line a module (or the step) prints when it starts.
std::string executing_line(const std::string& module) {
  if (module == "global sensitivity") return "  executing global sensitivity step \n";
  return "  executing " + module + " module \n";
}

class FailingRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    viewer_path_ = install_stand_in_viewer(tools_.path());
    run_dir_ = std::make_unique<ScratchDir>();
  }
  void TearDown() override { run_dir_.reset(); }

  // A program of that name first on PATH.
  void stand_in(const std::string& name, const std::string& script) {
    const std::string path = tools_.path() + "/bin/" + name;
    write_file(path, "#!/bin/sh\n" + script);
    chmod(path.c_str(), 0755);
  }

  RunResult pelmarin(const std::string& args, const std::string& input = "E\n",
                     const std::string& before = "", const std::string& path = "") {
    return run_program(before + " PATH=" + shell_quote(path.empty() ? viewer_path_ : path) + " " +
                           PELMARIN_BINARY + " " + args,
                       input);
  }

  ScratchDir tools_;
  std::string viewer_path_;
  std::unique_ptr<ScratchDir> run_dir_;
};

// The module lines of a run whose first incomplete module is `failed`.
void expect_incomplete(const RunResult& run, const std::string& failed, const std::string& message,
                       int status) {
  EXPECT_EQ(run.status, status) << run.out << run.err;
  for (const char* module : kModules) {
    const std::string executing = executing_line(module);
    if (module == failed) {
      EXPECT_NE(run.out.find(executing), std::string::npos) << run.out;
      const std::size_t at = run.out.find(executing);
      const std::string section = run.out.substr(at, run.out.find("\n*", at) - at);
      EXPECT_EQ(section.find("-> done"), std::string::npos) << section;
      EXPECT_NE(section.find("  -> incomplete: " + message), std::string::npos) << section << "\n"
                                                                                << run.err;
      return;
    }
    EXPECT_NE(run.out.find(executing + "  -> done\n"), std::string::npos) << module << run.out;
  }
  ADD_FAILURE() << "no module " << failed;
}

TEST_F(FailingRuns, EachSaysWhatIsMissingAndEndsWithItsModulesStatus) {
  struct Case {
    std::string label;
    std::function<void()> make_failure;
    std::string input;
    std::string before;  // shell words in front of the command
    std::string module;
    std::string message;
    int status;
  };
  const std::string all_plots = "histogram.png scores.png biplot.png loadings.png loadings-hc.png";
  const std::vector<Case> cases = {
      {"a compiler that builds everything but the solver",
       [&] {
         stand_in(
             "g++",
             "case \"$*\" in *SSODE.cc*) echo 'g++: fatal error: stand-in' >&2; exit 1;; esac\n"
             "exec /usr/bin/g++ \"$@\"\n");
       },
       example_input("0.001:2:0.1", 1), "", "SSODE",
       "the solver SSODE was not built: see compiler_complains", 60},
      {"an R that fails in the analysis",
       [&] {
         stand_in("R", "case \"$*\" in *runfile_PCA.r*) exit 1;; esac\nexec /usr/bin/R \"$@\"\n");
       },
       example_input("0.001:2:0.1", 1), "", "PCA",
       "the analysis of SteadyState ended with status 1 and did not write " + all_plots +
           " (see module_PCA/PCA_SteadyState/runfile_PCA.r.Rout); the analysis of Sensitivity "
           "ended with status 1 and did not write " +
           all_plots + " (see module_PCA/PCA_Sensitivity/runfile_PCA.r.Rout)",
       62},
      // The real R, killed (SIGXFSZ) when a plot outgrows its 4 KB limit of file size; the
      // heatmaps of the sensitivity module are drawn without the limit.
      {"the real R, unable to write its plots",
       [&] {
         stand_in("R",
                  "[ \"$1\" = --version ] && exec /usr/bin/R \"$@\"\n"
                  "case \"$*\" in *runfile_PCA.r*) ulimit -f 8;; esac\n"
                  "exec /usr/bin/R \"$@\"\n");
       },
       example_input("0.001:2:0.1", 1), "", "PCA",
       // scores.png, longer than the limit, is cut short: a PNG's beginning without its end.
       "the analysis of SteadyState ended with status 153 and did not write scores.png biplot.png",
       62},
      {"an R that fails in the heatmaps",
       [&] {
         stand_in("R",
                  "case \"$*\" in *GlobalSensitivity*) exit 1;; esac\nexec /usr/bin/R \"$@\"\n");
       },
       example_input("0.001:2:0.1", 1), "", "global sensitivity",
       "R ended with status 1 and did not write RESULTS/GlobalSensitivity_ST.png and "
       "RESULTS/GlobalSensitivity_S1.png "
       "(see module_SENS/runfile_GlobalSensitivity.r.Rout)",
       61},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchDir dir;
    c.make_failure();
    write_file("in.inp", c.input);
    const RunResult run = pelmarin("in.inp", "E\n", c.before);
    expect_incomplete(run, c.module, c.message, c.status);
    EXPECT_EQ(
        std::system(("rm -f " + tools_.path() + "/bin/g++ " + tools_.path() + "/bin/R").c_str()),
        0);
  }
}

TEST_F(FailingRuns, ALaunchThatCannotStartSaysSoInsteadOfHanging) {
  write_file("in.inp", example_input("0.001:2:0.1", 100));
  const RunResult run = pelmarin("in.inp", "E\n", "ulimit -n 256;");
  EXPECT_NE(run.out.find("  executing SSODE module \n  the launch of 100 processes needs about 432 "
                         "open files, but this account may open 256 (ulimit -Hn): not started"),
            std::string::npos)
      << run.out;
  expect_incomplete(run, "SSODE",
                    "RESULTS/SteadyState.dat holds 0 complete lines for the 7 parameter sets", 60);
}

// Another writer fills the file system while the sensitivity program sorts the table.
TEST_F(FailingRuns, AFileSystemThatFillsUpDuringTheRun) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  ASSERT_EQ(mkdir("fs", 0755), 0);
  ASSERT_EQ(mount("tmpfs", "fs", "tmpfs", 0, "size=16m"), 0);
  // The disk fills up as the sensitivity program is launched, which mpirun does on one machine
  // too when asked to.
  stand_in("mpirun", "case \"$*\" in *SENS*) dd if=/dev/zero of=" + run_dir_->path() +
                         "/fs/filler bs=64k 2>/dev/null;; esac\nexec /usr/bin/mpirun \"$@\"\n");
  write_file("fs/in.inp", example_input("0.001:2:0.1", 1));
  const RunResult run = pelmarin("in.inp", "E\n", "cd fs && PELMARIN_LAUNCH=mpirun");
  umount2((run_dir_->path() + "/fs").c_str(), MNT_DETACH);
  expect_incomplete(run, "SENS",
                    "no table of beta_A in RESULTS/Sensitivity.dat: see the messages above", 61);
  // Every module after it runs on the full disk: each says what it could not write, and no
  // shell prints its own failure to write.
  EXPECT_EQ(run.out.find("sh: "), std::string::npos) << run.out;
  EXPECT_EQ(run.err.find("sh: "), std::string::npos) << run.err;
}

// A toggle switch of 2,025 conditions on a 16 MB tmpfs that fills up while the search for every
// steady state runs (from its launch on), or as its processes end (before the merge writes its
// tables): the steady-state module is incomplete, naming the file and why, and no table of the
// search is left.
TEST_F(FailingRuns, AFullDiskDuringTheSearchForEveryStateIsTheSteadyStateModules) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const std::string link = " (alpha[1:1.3:21];gamma[1:2:1];eta[2:2:2])\n";
  const std::string toggle =
      "{\nA (beta[0.1:2.2:1.1];delta[1:2:1])\nB (beta[0.1:2.2:1.1];delta[1:2:1])\n}\n[\nA - B" +
      link + "B - A" + link + "]\nCPUs = 2\n";
  // The sensitivity program compiles beside the steady-state module: the disk fills once its
  // compile has ended, so that no failed link frees space for the search again.
  const std::string compiled = run_dir_->path() + "/sens_compiled";
  stand_in("g++", "/usr/bin/g++ \"$@\"; status=$?\ncase \"$*\" in *SENS.cc*) touch " +
                      shell_quote(compiled) + ";; esac\nexit $status\n");
  const std::string fill = "i=0; while [ ! -e " + shell_quote(compiled) +
                           " ] && [ $i -lt 1200 ]; do sleep 0.1; i=$((i+1)); done; "
                           "dd if=/dev/zero of=" +
                           shell_quote(run_dir_->path() + "/fs/filler") + " bs=64k 2>/dev/null";
  struct Case {
    const char* when;
    std::string mpirun;
    bool search_says;        // each search process says it could not write its answers
    std::string incomplete;  // what the module lacks
  } cases[] = {
      {"from the search's launch",
       "case \"$*\" in *STATES*) " + fill + ";; esac\nexec /usr/bin/mpirun \"$@\"\n", true,
       "the search processes 1 and 2 of 2 did not answer every row (module_SSODE/states_CPU1, "
       "module_SSODE/states_CPU2): the file system of the working directory is full: see the "
       "messages above; RESULTS/SteadyState_states.dat and RESULTS/Oscillations.dat are not "
       "written"},
      {"as the search's processes end",
       "/usr/bin/mpirun \"$@\"; status=$?\ncase \"$*\" in *STATES*) " + fill +
           ";; esac\nexit $status\n",
       false,
       "RESULTS/SteadyState_states.dat cannot be written (No space left on device): "
       "RESULTS/SteadyState_states.dat and RESULTS/Oscillations.dat are not written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    ASSERT_EQ(mkdir("fs", 0755), 0);
    // as root a tmpfs mounts: a failure here is one
    ASSERT_EQ(mount("tmpfs", "fs", "tmpfs", 0, "size=16m"), 0) << std::strerror(errno);
    stand_in("mpirun", c.mpirun);
    std::remove(compiled.c_str());
    write_file("fs/in.inp", toggle);
    // The search is launched through the stand-in mpirun.
    const RunResult run = pelmarin("in.inp", "E\n", "cd fs && PELMARIN_LAUNCH=mpirun");
    const bool states = file_exists("fs/RESULTS/SteadyState_states.dat");
    const bool oscillations = file_exists("fs/RESULTS/Oscillations.dat");
    const bool parts = file_exists("fs/RESULTS/SteadyState_states.dat.part") ||
                       file_exists("fs/RESULTS/Oscillations.dat.part");
    ASSERT_EQ(umount2((run_dir_->path() + "/fs").c_str(), MNT_DETACH), 0);
    ASSERT_EQ(rmdir("fs"), 0);
    EXPECT_EQ(run.status, 60) << run.out << run.err;
    EXPECT_NE(
        run.out.find("  -> incomplete after the search for every steady state: " + c.incomplete),
        std::string::npos)
        << run.out << run.err;
    for (const char* process : {"1", "2"})
      EXPECT_EQ((run.out + run.err)
                        .find(std::string(" WARNING ! Could not write file : states_CPU") +
                              process + ": No space left on device\n") != std::string::npos,
                c.search_says)
          << run.out << run.err;
    EXPECT_FALSE(states);
    EXPECT_FALSE(oscillations);
    EXPECT_FALSE(parts);
  }
}

// The disk fills up as R draws the global heatmaps, and stays full while the PCA runs and the
// page is written: the run says what it could not write and ends 61, keeping what a resume
// needs. Once there is room again the resume ends with the files of a run that had room.
TEST_F(FailingRuns, AResumeAfterTheDiskFilledUpInTheGlobalStep) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  ASSERT_EQ(mkdir("fs", 0755), 0);
  ASSERT_EQ(mount("tmpfs", "fs", "tmpfs", 0, "size=16m"), 0);
  const std::string fs = run_dir_->path() + "/fs";
  stand_in("R", "case \"$*\" in *runfile_GlobalSensitivity*) dd if=/dev/zero of=" + fs +
                    "/filler bs=64k 2>/dev/null;; esac\nexec /usr/bin/R \"$@\"\n");
  write_file("fs/in.inp", example_input("0.001:2:0.1", 2));
  const RunResult full = pelmarin("in.inp", "E\n", "cd fs &&");
  EXPECT_EQ(full.status, 61) << full.out << full.err;
  EXPECT_NE(full.out.find("  executing global sensitivity step \n  -> incomplete: "),
            std::string::npos)
      << full.out;
  EXPECT_NE(full.out.find("---> The page of the run: RESULTS/report.html cannot be written (No "
                          "space left on device)"),
            std::string::npos)
      << full.out;
  EXPECT_TRUE(file_exists("fs/tmp_interrupted_run"));
  ASSERT_EQ(unlink("fs/filler"), 0);
  ASSERT_EQ(unlink((tools_.path() + "/bin/R").c_str()), 0);
  const RunResult resumed = pelmarin("--resume in.inp", "", "cd fs &&");
  EXPECT_EQ(resumed.status, 0) << resumed.out << resumed.err;
  EXPECT_NE(resumed.out.find("---> Resuming: all 7 steady states done and checked; sensitivity "
                             "and PCA to do\n"),
            std::string::npos)
      << resumed.out;
  std::vector<std::string> resumed_files =
      split_lines(run_program("cd fs/RESULTS && find . -type f ! -name report.html | sort").out);
  ScratchDir plain;
  write_file("in.inp", example_input("0.001:2:0.1", 2));
  ASSERT_EQ(pelmarin("in.inp").status, 0);
  EXPECT_EQ(split_lines(run_program("cd RESULTS && find . -type f ! -name report.html | sort").out),
            resumed_files);
  for (const std::string& file : resumed_files)
    EXPECT_EQ(run_program("cmp RESULTS/" + file + " " + fs + "/RESULTS/" + file).status, 0) << file;
  EXPECT_TRUE(file_exists(fs + "/RESULTS/report.html"));
  umount2(fs.c_str(), MNT_DETACH);
}

// A check process of the rows killed while it works (the out-of-memory killer, an
// administrator): the run is not done, whatever the other modules do.
TEST_F(FailingRuns, AKilledCheckProcessLeavesTheSteadyStateModuleIncomplete) {
  // A ring of three repressions: most of its sets oscillate, and the check takes its time
  // to tell.
  const std::string link = " (alpha[10:2:10];gamma[1:2:1];eta[4:2:4])\n";
  write_file("ring.inp",
             "{\nA (beta[1:2:1];delta[0.5:1.2:3])\nB (beta[1:2:1];delta[0.5:1.2:3])\n"
             "C (beta[1:2:1];delta[2:2:2])\n}\n[\nA - B" +
                 link + "B - C" + link + "C - A" + link + "]\nCPUs = 2\n");
  BackgroundPelmarin run(viewer_path_, "ring.inp", "run");
  run.answer("E\n");
  pid_t check = 0;
  ASSERT_TRUE(wait_until(
      [&] {
        check = process_in(run_dir_->path(), {"./SSCHECK", "RESULTS/SteadyState.dat", "1", "2"});
        return check > 0;
      },
      300))
      << run.out();
  ASSERT_EQ(kill(check, SIGKILL), 0);
  EXPECT_EQ(run.wait(), 60) << run.out();
  const std::string out = run.out();
  EXPECT_NE(out.find(" not checked (RESULTS/SteadyState_status.dat)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  -> incomplete after the check of the rows: "), std::string::npos) << out;
  EXPECT_NE(out.find("the check process 2 of 2 did not end normally"), std::string::npos) << out;
  const std::vector<std::string> status = status_words();
  EXPECT_NE(std::find(status.begin(), status.end(), "unchecked"), status.end());

  // The run keeps what a resume needs and says so; the resume checks the rows again and ends
  // with the tables of a run whose check was never stopped.
  EXPECT_TRUE(file_exists("tmp_interrupted_run"));
  EXPECT_NE(out.find("---> The run is incomplete: once its cause is mended, Pelmarin --resume "
                     "ring.inp runs its incomplete modules again\n"),
            std::string::npos)
      << out;
  const RunResult resumed = pelmarin("--resume ring.inp", "");
  EXPECT_EQ(resumed.status, 0) << resumed.out << resumed.err;
  EXPECT_NE(resumed.out.find("---> Resuming: 100 of 100 steady states done; the check of the rows, "
                             "sensitivity and PCA to do\n"),
            std::string::npos)
      << resumed.out;
  EXPECT_FALSE(file_exists("tmp_interrupted_run"));
  const std::string resumed_dir = run_dir_->path();
  ScratchDir plain;
  write_file("ring.inp", read_file(resumed_dir + "/ring.inp"));
  const RunResult whole = pelmarin("ring.inp");
  ASSERT_EQ(whole.status, 0) << whole.out << whole.err;
  for (const std::string& file :
       split_lines(run_program("cd RESULTS && find . -type f ! -name report.html").out))
    EXPECT_TRUE(read_file("RESULTS/" + file) == read_file(resumed_dir + "/RESULTS/" + file))
        << file;
}

// A search process killed while it measures the cycles of a ring of three repressions: the
// rows it had not answered would read as rows without a cycle, so neither table is written and
// the steady-state module is incomplete, whatever the other modules do.
TEST_F(FailingRuns, AKilledSearchProcessLeavesNoTableOfTheSearch) {
  const std::string link = " (alpha[10:2:10];gamma[1:2:1];eta[4:2:4])\n";
  write_file(
      "ring.inp",
      "{\nA (beta[1:2:1];delta[0.25:1.5:4.3])\nB (beta[1:2:1];delta[0.25:1.5:4.3])\n"
      "C (beta[1:2:1];delta[0.5:2:2])\n}\n[\nA - B (alpha[10:2:10];gamma[1:2:1];eta[2:2:4])\n"
      "B - C" +
          link + "C - A" + link + "]\nCPUs = 2\n");
  BackgroundPelmarin run(viewer_path_, "ring.inp", "run");
  run.answer("E\n");
  pid_t search = 0;
  ASSERT_TRUE(wait_until(
      [&] {
        search = process_in(run_dir_->path(), {"./STATES", "RESULTS/SteadyState.dat",
                                               "RESULTS/SteadyState_status.dat", "1", "2", "0"});
        return search > 0;
      },
      300))
      << run.out();
  ASSERT_EQ(kill(search, SIGKILL), 0);
  EXPECT_EQ(run.wait(), 60) << run.out();
  EXPECT_NE(run.out().find("  -> incomplete after the search for every steady state: the search "
                           "process 2 of 2 did not answer every row (module_SSODE/states_CPU2): "
                           "see the messages above; RESULTS/SteadyState_states.dat and "
                           "RESULTS/Oscillations.dat are not written\n"),
            std::string::npos)
      << run.out();
  EXPECT_FALSE(file_exists("RESULTS/Oscillations.dat"));
  EXPECT_FALSE(file_exists("RESULTS/Oscillations.dat.part"));
  // The other modules ran on the checked table.
  EXPECT_TRUE(file_exists("RESULTS/Sensitivity.dat"));
  EXPECT_NE(read_file("RESULTS/report.html").find("the search process 2 of 2 did not answer"),
            std::string::npos);
}

const std::string kFewerLevels =
    "Screen fewer levels (a larger step or a narrower range, one number for a constant), or a "
    "sample of the conditions with --sample N.";

// What a refused screen leaves: the files written before the prompt, no module, no result.
// A screen too large for the machine is refused before the question, after the count of its
// conditions, and leaves nothing at all.
void expect_refused_before_start(const RunResult& run, int status,
                                 const std::vector<std::string>& lines,
                                 const std::string& dir = ".") {
  EXPECT_EQ(run.status, status) << run.out << run.err;
  const bool before_question = status == 70;
  const std::string after = before_question ? " free here\n\n" : "(E / R)\n\n";
  const std::size_t at = run.out.find(after);
  ASSERT_NE(at, std::string::npos) << run.out;
  EXPECT_EQ(run.out.substr(at + after.size()), join_lines(lines)) << run.err;
  for (const std::string& name : list_dir(dir))
    EXPECT_TRUE(name == "in.inp" ||
                (!before_question && (name == "resultmap.txt" || name.rfind("graphviz_", 0) == 0)))
        << name;
}

// A PATH of every program but those named.
std::string path_without(const std::string& dir, const std::string& viewer_bin,
                         const std::string& names) {
  EXPECT_EQ(
      std::system(("mkdir -p " + dir +
                   " && for p in /usr/bin/* /bin/*; do n=${p##*/}; "
                   "case \" " +
                   names + " \" in *\" $n \"*) ;; *) ln -sf \"$p\" " + dir + "/$n;; esac; done")
                      .c_str()),
      0);
  return viewer_bin + ":" + dir;
}

TEST_F(FailingRuns, ScreensThatCannotRunAreRefusedBeforeAnythingStarts) {
  const std::string gsl =
      "  g++ cannot build and run a program with GSL (Debian packages g++ and "
      "libgsl-dev)";
  struct Case {
    std::string label;
    std::function<std::string()> make_path;  // the PATH of the run
    std::string input;
    int status;
    std::vector<std::string> lines;
  };
  const std::string bin = tools_.path() + "/bin";
  const std::vector<Case> cases = {
      {"no mpirun",
       [&] { return path_without(tools_.path() + "/no_mpirun", bin, "mpirun mpiexec orterun"); },
       example_input("0.001:2:0.1", 1),
       69,
       {"---> The screen cannot run here:", "  mpirun cannot run (Debian package openmpi-bin)",
        "Nothing was started.", ""}},
      {"a g++ and an R that fail at everything",
       [&] {
         stand_in("g++", "exit 1\n");
         stand_in("R", "exit 1\n");
         return viewer_path_;
       },
       example_input("0.001:2:0.1", 1),
       69,
       {"---> The screen cannot run here:", gsl, "  R cannot run (Debian package r-base-core)",
        "Nothing was started.", ""}},
      {"no awk and no sort",
       [&] { return path_without(tools_.path() + "/no_awk", bin, "awk gawk mawk sort"); },
       example_input("0.001:2:0.1", 1),
       69,
       {"---> The screen cannot run here:", "  awk cannot run (Debian package gawk)",
        "  sort cannot run (Debian package coreutils)", "Nothing was started.", ""}},
      // Two ranges of 138,163 values: far beyond what the solver indexes in one block.
      {"a set count beyond the counters",
       [&] { return viewer_path_; },
       example_input("0.001:1.0001:1000", 1, "1:2:1", "0.001:1.0001:1000"),
       70,
       {"---> The screen cannot be enumerated: its 1.9089e+10 parameter sets are more than the "
        "286331153 that the programs count with 1 CPU cores and 15 parameters.",
        kFewerLevels, "Nothing was started.", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchDir dir;
    const std::string path = c.make_path();
    write_file("in.inp", c.input);
    const RunResult run = pelmarin("in.inp", "E\n", "", path);
    expect_refused_before_start(run, c.status, c.lines);
    EXPECT_EQ(std::system(("rm -f " + bin + "/g++ " + bin + "/R").c_str()), 0);
  }
}

// In a network namespace of its own the machine has no loopback interface: mpirun runs but
// starts no process. Said before anything is written, instead of every launch failing.
TEST_F(FailingRuns, AMachineWhereMpirunStartsNoProcess) {
  if (geteuid() != 0 || std::system("unshare -n true 2>/dev/null") != 0)
    GTEST_SKIP() << "a network namespace without loopback needs root (unshare -n)";
  write_file("in.inp", example_input("0.001:2:0.1", 1));
  const RunResult run = pelmarin("in.inp", "E\n", "unshare -n env");
  expect_refused_before_start(
      run, 69,
      {"---> The screen cannot run here:",
       "  mpirun cannot start a process here: `mpirun -np 1 true` fails (run it to see why; for "
       "example the machine has no loopback interface)",
       "Nothing was started.", ""});
}

// Refused while the file is read, before the prompt.
TEST_F(FailingRuns, ACpuCountBeyondTheIntRange) {
  write_file("in.inp", example_input("0.001:2:0.1", 1) + "CPUs = 99999999999\n");
  const RunResult run = pelmarin("in.inp");
  EXPECT_EQ(run.status, 5);
  EXPECT_EQ(run.out,
            "\nError ! The CPU count 99999999999 is beyond what a launch can start: give "
            "\"CPUs = n\" with n at most 2147483647.\n\n");
  EXPECT_EQ(list_dir("."), std::vector<std::string>{"in.inp"});
}

TEST_F(FailingRuns, TooLittleDiskSpace) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  ASSERT_EQ(mkdir("fs", 0755), 0);
  ASSERT_EQ(mount("tmpfs", "fs", "tmpfs", 0, "size=4m"), 0);
  // 463 * 463 sets of beta_A and beta_B: some 100 MB of tables.
  write_file("fs/in.inp", example_input("0.001:1.01:0.1", 1, "1:2:1", "0.001:1.01:0.1"));
  const RunResult run = pelmarin("in.inp", "E\n", "cd fs &&");
  const std::vector<std::string> left = list_dir("fs");
  umount2((run_dir_->path() + "/fs").c_str(), MNT_DETACH);
  ASSERT_EQ(run.status, 70) << run.out;
  // Said with the count of conditions, before the question, and nothing written.
  EXPECT_EQ(run.out.find("(E / R)"), std::string::npos) << run.out;
  const std::string said = "\nDisk space it takes: about ";
  const std::size_t block = run.out.find(said);
  ASSERT_NE(block, std::string::npos) << run.out;
  const std::string written = run.out.substr(
      block + said.size(), run.out.find(' ', block + said.size()) - block - said.size());
  const std::size_t free_here = run.out.find(" MB of the 4.2 MB free here\n\n", block);
  ASSERT_NE(free_here, std::string::npos) << run.out;
  const std::string message = run.out.substr(run.out.find("\n\n", free_here) + 2);
  EXPECT_EQ(message, "---> Not enough disk space: the screen writes about " + written +
                         " MB, the file system of the working directory has 4.2 MB free.\n" +
                         kFewerLevels + "\nNothing was started.\n\n")
      << message;
  EXPECT_EQ(left, std::vector<std::string>{"in.inp"});
}

// A sampled screen that cannot run is told to sample fewer points, not to sample: it does
// already, and a grid of its ranges would be larger still.
TEST_F(FailingRuns, ASampledScreenTooLargeIsToldToSampleFewerPoints) {
  const std::string fewer_points =
      "Sample fewer points (a smaller N of --sample N), or fewer factors (one number for a "
      "constant).";
  {
    SCOPED_TRACE("more sets than the programs count");
    ScratchDir dir;
    write_file("in.inp", example_input("0.001:2:0.1", 1));
    // 2^30 base points of one factor: 3·2^30 conditions.
    const RunResult run = pelmarin("--sample 1073741824 in.inp", "E\n", "", viewer_path_);
    expect_refused_before_start(
        run, 70,
        {"---> The screen cannot be enumerated: its 3.22123e+09 parameter sets are more than the "
         "286331153 that the programs count with 1 CPU cores and 15 parameters.",
         fewer_points, "Nothing was started.", ""});
  }
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  SCOPED_TRACE("more bytes than the disk holds");
  ASSERT_EQ(mkdir("fs", 0755), 0);
  ASSERT_EQ(mount("tmpfs", "fs", "tmpfs", 0, "size=4m"), 0);
  write_file("fs/in.inp", example_input("0.001:2:0.1", 1));
  // 65536 base points: 196608 conditions, some 30 MB of tables.
  const RunResult run = pelmarin("--sample 65536 in.inp", "E\n", "cd fs &&");
  const std::vector<std::string> left = list_dir("fs");
  umount2((run_dir_->path() + "/fs").c_str(), MNT_DETACH);
  ASSERT_EQ(run.status, 70) << run.out;
  EXPECT_EQ(run.out.find("(E / R)"), std::string::npos) << run.out;
  const std::size_t refusal = run.out.find("---> Not enough disk space: ");
  ASSERT_NE(refusal, std::string::npos) << run.out;
  const std::string message = run.out.substr(run.out.find('\n', refusal) + 1);
  EXPECT_EQ(message, fewer_points + "\nNothing was started.\n\n") << message;
  EXPECT_EQ(left, std::vector<std::string>{"in.inp"});
}

// The rerun removes the tables and module directories of the run before first: their space is
// counted as free. The same bytes in a file of the user's are not.
TEST_F(FailingRuns, TheRerunCountsWhatItRemovesFirst) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  ASSERT_EQ(mkdir("fs", 0755), 0);
  ASSERT_EQ(mount("tmpfs", "fs", "tmpfs", 0, "size=4m"), 0);
  write_file("fs/in.inp", example_input("0.001:2:0.1", 1));
  ASSERT_EQ(mkdir("fs/RESULTS", 0755), 0);
  ASSERT_EQ(mkdir("fs/module_SSODE", 0755), 0);
  struct statvfs fs {};
  ASSERT_EQ(statvfs("fs", &fs), 0);
  // About 0.2 MB left: less than the screen's estimate of 1 MB, more than what it writes.
  const std::string filler(fs.f_bavail * fs.f_frsize - 200 * 1024, 'x');
  write_file("fs/users_table.dat", filler);
  const RunResult refused = pelmarin("in.inp", "E\n", "cd fs &&");
  ASSERT_EQ(rename("fs/users_table.dat", "fs/RESULTS/SteadyState.dat"), 0);
  const RunResult rerun = pelmarin("in.inp", "E\n", "cd fs &&");
  const std::vector<std::string> results = list_dir("fs/RESULTS");
  const std::string table = read_file("fs/RESULTS/SteadyState.dat");
  umount2((run_dir_->path() + "/fs").c_str(), MNT_DETACH);
  EXPECT_EQ(refused.status, 70) << refused.out;
  EXPECT_NE(refused.out.find("---> Not enough disk space: the screen writes about 1 MB, the file "
                             "system of the working directory has 0.2 MB free.\n"),
            std::string::npos)
      << refused.out;
  EXPECT_EQ(rerun.status, 0) << rerun.out << rerun.err;
  EXPECT_EQ(split_lines(table).size(), 7u);
  EXPECT_NE(std::find(results.begin(), results.end(), "Sensitivity.dat"), results.end());
}

// A directory the user may not write to, as a user without root's rights.
TEST_F(FailingRuns, AWorkingDirectoryThatIsNotWritable) {
  write_file("in.inp", example_input("0.001:2:0.1", 1));
  chmod(run_dir_->path().c_str(), 0555);
  chmod("in.inp", 0644);
  std::string as_user;
  if (geteuid() == 0) {
    chmod(tools_.path().c_str(), 0755);
    as_user = "setpriv --reuid=65534 --regid=65534 --clear-groups";
  }
  const RunResult run = pelmarin("in.inp", "E\n", "HOME=/tmp " + as_user + " env");
  chmod(run_dir_->path().c_str(), 0700);
  expect_refused_before_start(
      run, 69,
      {"---> The screen cannot run here:", "  the working directory is not writable for this user",
       "Nothing was started.", ""});
}

// With the slots of a hostfile and oversubscription switched off, the one sensitivity process
// for more varied parameters than slots fits; its results are those of a run on more CPUs.
TEST_F(FailingRuns, SensitivityStageWithinTheSlotsOfAHostfile) {
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  write_file("hosts", std::string(host) + " slots=2\n");
  const std::string varied_three = example_input("0.001:2:0.1", 2, "1:2:4", "0.001:3:0.01");
  write_file("in.inp", varied_three);
  const RunResult within =
      pelmarin("in.inp", "E\n",
               "OMPI_MCA_rmaps_base_oversubscribe=0 OMPI_MCA_orte_default_hostfile=" +
                   shell_quote(run_dir_->path() + "/hosts"));
  ASSERT_EQ(within.status, 0) << within.out << within.err;
  EXPECT_NE(
      within.out.find("Sensitivity analysis threads using 2 CPU cores for 5 varied parameters\n"),
      std::string::npos);
  const std::string steady = read_file("RESULTS/SteadyState.dat");
  const std::string sensitivity = read_file("RESULTS/Sensitivity.dat");
  // 7 * 3^4 sets; each parameter of n values gives sets - sets / n pairs.
  EXPECT_EQ(split_lines(sensitivity).size(), (567u - 81) + 4 * (567u - 189));

  write_file("in.inp", example_input("0.001:2:0.1", 5, "1:2:4", "0.001:3:0.01"));
  const RunResult each = pelmarin("in.inp", "E\n");
  ASSERT_EQ(each.status, 0) << each.out << each.err;
  EXPECT_EQ(read_file("RESULTS/SteadyState.dat"), steady);
  EXPECT_EQ(read_file("RESULTS/Sensitivity.dat"), sensitivity);
}

}  // namespace
