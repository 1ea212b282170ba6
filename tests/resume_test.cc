// Resuming a stopped run: a screen stopped in each of its stages, by SIGKILL of Pelmarin and
// every program it started or by SIGTERM to Pelmarin, and then resumed ends with RESULTS equal byte
// for byte to those of a run never stopped; a resume that cannot go on changes nothing. Real runs
// of the built Pelmarin with real g++, GSL, mpirun and R; only the image viewer is a stand-in.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "testing/background_run.h"
#include "testing/binary_test.h"
#include "testing/daemons.h"
#include "testing/helpers.h"

namespace {

// What a finished run leaves that a resumed run must give byte for byte: every file under
// RESULTS, the tables and the plots, and the list of sets without a steady state. The run's
// page, which shows how long the modules took, is no function of the input alone.
std::map<std::string, std::string> results() {
  std::map<std::string, std::string> files;
  for (const std::string& path :
       split_lines(run_program("find RESULTS -type f ! -name report.html").out))
    files[path] = read_file(path);
  if (file_exists("uncomplete_runs.par"))
    files["uncomplete_runs.par"] = read_file("uncomplete_runs.par");
  return files;
}

// 28,420 conditions on four cores: decay constants of A up to 8, so that a fifth of the sets
// blow up in the solver's fixed step and are solved again by the check of the rows.
const char kScreen[] =
    "{\nA (beta[0.0001:2:1];delta[0.5:2:8])\nB (beta[0.001:2:0.001];delta[1:2:1])\n"
    "C (beta[0.001:2:0.001];delta[1:2:1])\n}\n[\n"
    "A + B (alpha[1:2:1];gamma[0.01:2:100];eta[1:2:1])\n"
    "B + C (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\n"
    "C - B (alpha[1:2:1];gamma[1:2:1];eta[1:1.05:4])\n]\nCPUs = 4\n";
const long kSets = 28420;

long lines_of(const std::string& path) {
  return file_exists(path) ? static_cast<long>(split_lines(read_file(path)).size()) : 0;
}

long solved_lines(int cpus = 4) {
  long lines = 0;
  for (int k = 1; k <= cpus; ++k) lines += lines_of("results_CPU" + std::to_string(k));
  return lines;
}

// When the file was written (in nanoseconds), wherever the run has filed it; 0 when nowhere.
long long built_at(const std::string& program, const std::string& module) {
  struct stat info {};
  for (const std::string& path : {program, module + "/" + program})
    if (stat(path.c_str(), &info) == 0)
      return info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
  return 0;
}

// By its size: a poll that read a growing table whole would miss the short stages it looks for.
bool nonempty(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && info.st_size > 0;
}

// Every file name under the directory and the bytes of each: what "nothing changed" compares.
// Left out: the lock file, which every Pelmarin takes and removes as it exits, and the
// consoles of the test's own background runs.
std::string snapshot() {
  const std::string kept = "! -name .pelmarin.lock ! -name '*.out' ! -name '*.err'";
  return run_program("find . " + kept + " | LC_ALL=C sort; find . -type f " + kept +
                     " -exec sha256sum {} + | LC_ALL=C sort")
      .out;
}

// A moment of the run at which it is stopped, and how.
struct Stop {
  const char* stage;
  std::function<bool(const std::string& out)> reached;
  int signal_number;
  bool whole_session;  // to every program of the run; otherwise to Pelmarin alone
};

bool in_enumeration(const std::string&) {
  return nonempty("ParameterBlock_CPU1") && !file_exists("SSODE_parallel_runfile.sh");
}
bool halfway_through_solver(const std::string&) { return solved_lines() >= kSets / 2; }
bool a_third_through_solver_on_three(const std::string&) { return solved_lines(3) >= kSets / 3; }
bool in_row_check(const std::string&) { return nonempty("checked_CPU1"); }
bool in_sensitivity(const std::string& out) {
  return out.find("executing SENS module") != std::string::npos &&
         nonempty("RESULTS/Sensitivity.dat");
}
// The table of beta_A appended whole and recorded, that of eta_CiB (the last one) not yet.
bool sensitivity_table_recorded(const std::string& out) {
  const std::string record =
      file_exists("tmp_sensitivity_lengths") ? read_file("tmp_sensitivity_lengths") : "";
  return in_sensitivity(out) && record.rfind("3 ", 0) == 0 &&
         record.find("\n14 ") == std::string::npos;
}
bool in_pca(const std::string& out) {
  return out.find("executing PCA module") != std::string::npos &&
         file_exists("module_PCA/PCA_Sensitivity/runfile_PCA.r.Rout");
}

class Resume : public BinaryTest {
 protected:
  void SetUp() override {
    BinaryTest::SetUp();
    write_file("screen.inp", kScreen);
  }

  // The screen run to its end, once for every test that compares with it.
  struct Finished {
    std::map<std::string, std::string> results;
    std::string console;  // from "---> Job launched" on
  };
  static const Finished& uninterrupted() {
    static Finished run;
    if (run.results.empty()) {
      ScratchDir dir;
      write_file("screen.inp", kScreen);
      const RunResult plain =
          run_program(std::string("echo E | ") + PELMARIN_BINARY + " screen.inp");
      EXPECT_EQ(plain.status, 0) << plain.out << plain.err;
      run.results = results();
      run.console = plain.out.substr(plain.out.find("---> Job launched"));
      EXPECT_GE(run.results.size(), 14u);
    }
    return run;
  }

  // Starts `args` (answered E), stops it when `stop.reached` and waits until no program of it is
  // left. Returns the stopped run's status.
  int run_and_stop(const std::string& args, const Stop& stop) {
    BackgroundPelmarin run(viewer_path_, args, "stopped", "", true);
    run.answer("E\n");
    const bool reached = wait_until_often([&] { return stop.reached(run.out()); }, 300);
    EXPECT_TRUE(reached) << stop.stage << " not reached:\n" << run.out();
    if (stop.whole_session)
      run.kill_session(stop.signal_number);
    else
      kill(run.pid(), stop.signal_number);
    const int status = run.wait(120);
    EXPECT_TRUE(wait_until([&] { return processes_in(run_dir_->path()).empty(); }, 60))
        << "a program of the stopped run still runs";
    return status;
  }

  // Polls every 2 ms: some stages last a fraction of a second. The limit is on the clock, since a
  // poll itself takes time on a loaded machine or under the sanitizers.
  static bool wait_until_often(const std::function<bool()>& done, double seconds) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      usleep(2000);
    }
    return true;
  }

  void expect_results_of_the_uninterrupted_run() {
    const std::map<std::string, std::string> expected = uninterrupted().results,
                                             resumed = results();
    for (const auto& [path, bytes] : expected) {
      const auto found = resumed.find(path);
      EXPECT_TRUE(found != resumed.end() && found->second == bytes) << path << " differs";
    }
    for (const auto& [path, bytes] : resumed) EXPECT_EQ(expected.count(path), 1u) << path;
    EXPECT_FALSE(file_exists("tmp_interrupted_run"));
    for (const char* left : {"RemainingBlock_CPU1", "SSODE_remaining_runfile.sh",
                             "tmp_unsettled_by_solver.par", "results_CPU1"})
      EXPECT_FALSE(file_exists(left)) << left;
  }

  RunResult resume(const std::string& args = "") {
    return pelmarin("--resume " + args + " screen.inp", "", "", "timeout 600");
  }
};

TEST_F(Resume, StoppedInEachStageThenResumedGivesTheUninterruptedResults) {
  const Stop kStops[] = {
      {"enumeration", in_enumeration, SIGKILL, true},
      {"enumeration", in_enumeration, SIGTERM, false},
      {"solver", halfway_through_solver, SIGKILL, true},
      {"solver", halfway_through_solver, SIGTERM, false},
      {"row check", in_row_check, SIGKILL, true},
      {"row check", in_row_check, SIGTERM, false},
      {"sensitivity", in_sensitivity, SIGKILL, true},
      {"sensitivity", in_sensitivity, SIGTERM, false},
      {"sensitivity, a table recorded", sensitivity_table_recorded, SIGKILL, true},
      {"sensitivity, a table recorded", sensitivity_table_recorded, SIGINT, false},
      {"PCA", in_pca, SIGKILL, true},
      {"PCA", in_pca, SIGTERM, false},
  };
  const std::string expected_console = uninterrupted().console;
  for (const Stop& stop : kStops) {
    SCOPED_TRACE(std::string(stop.stage) + (stop.whole_session ? ", SIGKILL" : ", SIGTERM"));
    const int status = run_and_stop("screen.inp", stop);
    EXPECT_EQ(status, 128 + stop.signal_number);
    ASSERT_TRUE(file_exists("tmp_interrupted_run"));
    // Where the stop came as the solvers ended, the run had filed their results already.
    long solved_when_stopped = solved_lines();
    for (int k = 1; k <= 4; ++k)
      solved_when_stopped += lines_of("module_SSODE/results_CPU" + std::to_string(k));
    // The programs compile while the enumeration runs, the solver first; the resumed run uses
    // those whose compile the stopped run recorded as ended as they are, and builds the others.
    const std::string marker = read_file("tmp_interrupted_run");
    const bool solver_recorded = marker.find("\nfinished SSODE-built\n") != std::string::npos;
    const bool sens_recorded = marker.find("\nfinished SENS-built\n") != std::string::npos;
    const long long solver_built = built_at("SSODE", "module_SSODE");
    const long long sens_built = built_at("SENS", "module_SENS");
    // The solver ran: it was built. The sensitivity program ran: it was built.
    if (std::string(stop.stage) != "enumeration") {
      EXPECT_TRUE(solver_recorded) << marker;
    }
    if (std::string(stop.stage).rfind("sensitivity", 0) == 0 || std::string(stop.stage) == "PCA") {
      EXPECT_TRUE(sens_recorded) << marker;
    }
    if (solver_recorded) {
      EXPECT_NE(solver_built, 0);
    }

    const RunResult resumed = resume();
    EXPECT_EQ(resumed.status, 0) << resumed.out << resumed.err;
    const std::size_t line = resumed.out.find("---> Resuming: ");
    ASSERT_NE(line, std::string::npos) << resumed.out;
    // The resumed run prints the lines of a run after its one line of what it found.
    EXPECT_EQ(resumed.out.substr(resumed.out.find("---> Job launched")), expected_console);
    if (std::string(stop.stage) == "solver") {
      // Every complete line was kept: at most a line cut short and a last row of zeros that the
      // list of unsettled sets may lack are solved again in each of the four blocks.
      const std::string found =
          resumed.out.substr(line + 15, resumed.out.find(" of ", line) - line - 15);
      std::string digits;
      for (char c : found)
        if (c != ',') digits += c;
      const long kept = std::stol(digits);
      EXPECT_LE(kept, solved_when_stopped);
      EXPECT_GE(kept, solved_when_stopped - 8);
      EXPECT_LT(kept, kSets);
      EXPECT_NE(resumed.out.find(" of 28,420 steady states done; sensitivity and PCA to do"),
                std::string::npos)
          << resumed.out.substr(line, 200);
    }
    if (std::string(stop.stage) == "PCA") {
      EXPECT_NE(resumed.out.find("---> Resuming: all 28,420 steady states done and checked; PCA "
                                 "to do\n"),
                std::string::npos)
          << resumed.out.substr(line, 200);
    }
    expect_results_of_the_uninterrupted_run();
    if (solver_recorded) {
      EXPECT_EQ(built_at("SSODE", "module_SSODE"), solver_built);
    } else {
      EXPECT_NE(built_at("SSODE", "module_SSODE"), solver_built);
    }
    if (sens_recorded) {
      EXPECT_EQ(built_at("SENS", "module_SENS"), sens_built);
    } else {
      EXPECT_NE(built_at("SENS", "module_SENS"), sens_built);
    }
    ASSERT_EQ(std::system("rm -rf ./* ./.pelmarin.lock"), 0);
    write_file("screen.inp", kScreen);
  }
}

// Every process of a run killed at once, as a power cut or the out-of-memory killer of a whole
// job does, wherever it runs: mpirun's solvers are no children of the run's process group, but
// they work in its directory. A resumed run killed so in each of its stages is resumed again,
// and the last resume ends with the files of a run never stopped.
TEST_F(Resume, ResumesKilledInEachStage) {
  const auto kill_every_process = [this] {
    for (int round = 0; round < 500; ++round) {
      const std::vector<pid_t> left = processes_in(run_dir_->path());
      if (left.empty()) return;
      for (pid_t pid : left) kill(pid, SIGKILL);
      usleep(20000);
    }
    ADD_FAILURE() << "processes of the run are left";
  };
  EXPECT_EQ(run_and_stop("screen.inp", {"enumeration", in_enumeration, SIGKILL, true}),
            128 + SIGKILL);
  const Stop kStops[] = {
      {"solver", halfway_through_solver, SIGKILL, true},
      {"row check", in_row_check, SIGKILL, true},
      {"sensitivity", in_sensitivity, SIGKILL, true},
      {"PCA", in_pca, SIGKILL, true},
  };
  // The last stage each stop found finished, in the marker.
  const char* const kFinishedBefore[] = {nullptr, nullptr, "steady-state", "sensitivity"};
  for (std::size_t k = 0; k < std::size(kStops); ++k) {
    const Stop& stop = kStops[k];
    SCOPED_TRACE(stop.stage);
    BackgroundPelmarin resumed(viewer_path_, "--resume screen.inp", "resumed", "", true);
    resumed.answer("");
    EXPECT_TRUE(wait_until_often([&] { return stop.reached(resumed.out()); }, 300))
        << resumed.out();
    kill_every_process();
    EXPECT_EQ(resumed.wait(60), 128 + SIGKILL);
    ASSERT_TRUE(file_exists("tmp_interrupted_run"));
    const std::string marker = read_file("tmp_interrupted_run");
    const char* const stages[] = {"steady-state", "sensitivity", "pca"};
    for (const char* stage : stages) {
      const bool done =
          kFinishedBefore[k] != nullptr && (std::string(stage) == kFinishedBefore[k] ||
                                            (std::string(stage) == "steady-state" && k == 3));
      EXPECT_EQ(marker.find("\nfinished " + std::string(stage) + "\n") != std::string::npos, done)
          << stage << "\n"
          << marker;
    }
  }
  const RunResult last = resume();
  EXPECT_EQ(last.status, 0) << last.out << last.err;
  EXPECT_EQ(last.out.substr(last.out.find("---> Job launched")), uninterrupted().console);
  expect_results_of_the_uninterrupted_run();
}

// Stopped while mpirun runs the solvers, the run ends only once they have ended: mpirun gives
// each a process group of its own and ends them some time after the signal, and a resume
// started at once must find no solver of the stopped run still writing into the result pieces
// it cleans and writes again.
TEST_F(Resume, StoppedUnderMpirunEndsAfterItsSolvers) {
  BackgroundPelmarin run(viewer_path_, "screen.inp", "stopped", "export PELMARIN_LAUNCH=mpirun;");
  run.answer("E\n");
  ASSERT_TRUE(wait_until_often([&] { return halfway_through_solver(run.out()); }, 300))
      << run.out();
  kill(run.pid(), SIGTERM);
  EXPECT_EQ(run.wait(120), 128 + SIGTERM);
  EXPECT_EQ(processes_in(run_dir_->path()), std::vector<pid_t>{})
      << "a program of the stopped run still runs";
  const RunResult last =
      pelmarin("--resume screen.inp", "", "PELMARIN_LAUNCH=mpirun", "timeout 600");
  EXPECT_EQ(last.status, 0) << last.out << last.err;
  expect_results_of_the_uninterrupted_run();
}

// A resumed run stopped again is resumed again; here with three CPUs given on the command line.
// The second stop comes in the sensitivity stage with one table finished, which is kept.
TEST_F(Resume, StoppedTwiceInARow) {
  const int status = run_and_stop("--cpus 3 screen.inp",
                                  {"solver", a_third_through_solver_on_three, SIGKILL, true});
  EXPECT_EQ(status, 128 + SIGKILL);
  {
    // Four tables one after the other in ascending index: beta_A (column 3, 14 values: 13 pairs
    // in each of 28,420 / 14 groups) first, eta_CiB (column 14) last.
    BackgroundPelmarin again(viewer_path_, "--resume --cpus 3 screen.inp", "again", "", true);
    EXPECT_TRUE(wait_until_often(
        // The record follows beta_A's 26,390 lines into the table: a poll reads only the record.
        [&] { return sensitivity_table_recorded(again.out()); }, 300))
        << again.out();
    kill(again.pid(), SIGTERM);
    EXPECT_EQ(again.wait(120), 128 + SIGTERM);
    EXPECT_NE(again.out().find("---> Run interrupted by SIGTERM"), std::string::npos);
    EXPECT_TRUE(wait_until([&] { return processes_in(run_dir_->path()).empty(); }, 60));
  }
  const RunResult last = resume("--cpus 3");
  EXPECT_EQ(last.status, 0) << last.out << last.err;
  EXPECT_NE(last.out.find("---> Resuming: all 28,420 steady states done and checked; "
                          "sensitivity and PCA to do\n"),
            std::string::npos)
      << last.out;
  expect_results_of_the_uninterrupted_run();
  // The table finished before the second stop was kept: the last resumed run computed the
  // others only.
  const std::string script = read_file("module_SENS/SENS_parallel_runfile.sh");
  const std::size_t list = script.find("$inputName ");
  ASSERT_NE(list, std::string::npos) << script;
  const std::string indexes = script.substr(list + 11, script.find(' ', list + 11) - list - 11);
  // In ascending index, 3 would come first; empty when the stopped run had recorded them all.
  EXPECT_NE(indexes.substr(0, 2), "3,") << script;
  EXPECT_NE(indexes, "3") << script;
}

// What a resume cannot keep it says: the steady states of the stopped run gone with RESULTS,
// which the user removed, are solved again, and a new --states is ignored. The results are
// those of a run never stopped, searched from the stopped run's 16 start points.
TEST_F(Resume, SaysWhatItCannotKeep) {
  EXPECT_EQ(run_and_stop("screen.inp", {"sensitivity", in_sensitivity, SIGKILL, true}),
            128 + SIGKILL);
  ASSERT_NE(read_file("tmp_interrupted_run").find("\nfinished steady-state\n"), std::string::npos);
  ASSERT_EQ(std::system("rm -rf RESULTS"), 0);
  const RunResult resumed = resume("--states 4");
  EXPECT_EQ(resumed.status, 0) << resumed.out << resumed.err;
  EXPECT_NE(resumed.out.find("---> Resuming: RESULTS/SteadyState.dat, which the stopped run had "
                             "finished, is gone: its 28,420 steady states are solved again; "
                             "sensitivity and PCA to do\n\n"
                             "---> The search for every steady state goes on from the stopped "
                             "run's 16 start points: this command's 4 (--states) is ignored\n\n"
                             "---> Job launched"),
            std::string::npos)
      << resumed.out;
  EXPECT_EQ(resumed.out.find("done and checked"), std::string::npos) << resumed.out;
  expect_results_of_the_uninterrupted_run();
}

// Each refusal says why in one line, ends with its own status and changes nothing.
TEST_F(Resume, RefusalsChangeNothing) {
  const auto expect_refused = [this](const std::string& args, int status, const std::string& line) {
    const std::string before = snapshot();
    const RunResult run = resume(args);
    EXPECT_EQ(run.status, status) << run.out << run.err;
    EXPECT_NE(run.out.find(line + "\n"), std::string::npos) << run.out;
    EXPECT_EQ(snapshot(), before);
  };
  // Nothing was run here yet.
  expect_refused("", 71,
                 "---> No interrupted run here: nothing to resume. Run without --resume to start "
                 "the screen");
  const RunResult no_input = pelmarin("--resume", "");
  EXPECT_EQ(no_input.status, 64);
  EXPECT_NE(no_input.err.find("--resume needs the input file"), std::string::npos);

  run_and_stop("screen.inp", {"solver", halfway_through_solver, SIGKILL, true});
  // The marker names the input by the SHA-256 of its bytes, as coreutils computes it.
  const std::string digest = run_program("sha256sum screen.inp").out.substr(0, 64);
  EXPECT_NE(read_file("tmp_interrupted_run").find("\ninput " + digest + "\n"), std::string::npos)
      << read_file("tmp_interrupted_run");
  write_file("screen.inp", std::string(kScreen) + "\n");
  expect_refused("", 73,
                 "---> The input file changed since the run here was stopped: nothing resumed. "
                 "Run without --resume to start over");
  write_file("screen.inp", kScreen);
  expect_refused("--cpus 2", 74,
                 "---> The run here was stopped on 4 CPUs, not 2: nothing resumed. Resume with "
                 "--cpus 4, or run without --resume to start over");
  {
    // A Pelmarin waiting for its answer holds the directory.
    BackgroundPelmarin waiting(viewer_path_, "screen.inp", "waiting");
    ASSERT_TRUE(wait_until([&] { return waiting.out().find("(E / R)") != std::string::npos; }, 60));
    expect_refused("", 75,
                   "---> Another run (process " + std::to_string(waiting.pid()) +
                       ") is using this directory: nothing written, run again when it has ended");
    waiting.answer("R\n");
    EXPECT_EQ(waiting.wait(60), 103);
  }

  const RunResult run = resume();
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  expect_results_of_the_uninterrupted_run();
  expect_refused("", 72,
                 "---> The run in this directory is complete: nothing to resume. Run without "
                 "--resume to start again");
}

}  // namespace
