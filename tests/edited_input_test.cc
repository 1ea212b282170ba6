// An input file edited after Pelmarin read it: the listing and the count the answer was given to
// are those of the bytes read, so a run whose input changed while the question waited starts
// nothing, and a resume goes on only with the bytes the stopped run read. Real runs of the built
// Pelmarin; only the image viewer is a stand-in.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "testing/background_run.h"
#include "testing/binary_test.h"
#include "testing/daemons.h"
#include "testing/helpers.h"

namespace {

const char kScreen[] =
    "{\nA (beta[0.001:2:0.1];delta[1:2:1])\nB (beta[0.001:2:0.001];delta[1:2:1])\n"
    "C (beta[0.001:2:0.001];delta[1:2:1])\n}\n[\nA + B (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\n"
    "B + C (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\nC - B (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\n"
    "]\nCPUs = 1\n";

// The directory's entries but the test's own consoles and the lock, which a run removes as it
// exits.
std::vector<std::string> entries() {
  std::vector<std::string> kept;
  for (const std::string& name : list_dir("."))
    if (name != "asked.out" && name != "asked.err" && name != ".pelmarin.lock")
      kept.push_back(name);
  return kept;
}

class EditedInput : public BinaryTest {};

TEST_F(EditedInput, WhileTheQuestionWaitsNothingIsRun) {
  struct Edit {
    const char* what;
    std::string text;  // the file's content once edited; empty: the file removed
  };
  std::string other_value = kScreen;
  replace_once(other_value, "C (beta[0.001:2:0.001]", "C (beta[0.004:2:0.004]");
  const std::vector<Edit> edits = {
      {"a parameter's value", other_value},
      {"only a blank added", std::string(kScreen) + " \n"},
      {"the file removed", ""},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.what);
    write_file("screen.inp", kScreen);
    BackgroundPelmarin asked(viewer_path_, "screen.inp", "asked");
    // The diagram is drawn and shown once the question is asked: this run's call of the viewer.
    const std::size_t shown = split_lines(viewer_log()).size();
    ASSERT_TRUE(wait_until(
        [&] {
          return asked.out().find("(E / R)") != std::string::npos &&
                 split_lines(viewer_log()).size() > shown;
        },
        60))
        << asked.out();
    // What a run writes before its question.
    std::vector<std::string> before = entries();
    if (edit.text.empty()) {
      std::remove("screen.inp");
      before.erase(std::find(before.begin(), before.end(), "screen.inp"));
    } else {
      write_file("screen.inp", edit.text);
    }
    asked.answer("E\n");
    EXPECT_EQ(asked.wait(120), 73) << asked.out();
    EXPECT_NE(asked.out().find("---> The input file changed after it was read: nothing run. Run "
                               "again to screen it as it is now\n"),
              std::string::npos)
        << asked.out();
    EXPECT_EQ(asked.out().find("Job launched"), std::string::npos) << asked.out();
    EXPECT_EQ(entries(), before);
    const RunResult resume = pelmarin("--resume screen.inp");
    EXPECT_NE(resume.status, 0) << resume.out;
    EXPECT_EQ(resume.out.find("---> Resuming"), std::string::npos) << resume.out;
    ASSERT_EQ(std::system("rm -rf ./* ./.pelmarin.lock"), 0);
  }
}

// A pipe is read once: there is nothing to compare after the question, and the run goes on.
TEST_F(EditedInput, AnInputFromAPipeRuns) {
  write_file("screen.txt", kScreen);
  const RunResult run =
      run_program("timeout 300 bash -c " + shell_quote("PATH=" + shell_quote(viewer_path_) + " " +
                                                       PELMARIN_BINARY + " <(cat screen.txt)"),
                  "E\n");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(split_lines(read_file("RESULTS/SteadyState.dat")).size(), 7u);
}

// The marker names the bytes the run read: edited once the run has begun, the input is not
// the one of the stopped run, and the resume refuses it; back to those bytes, it goes on.
TEST_F(EditedInput, AResumeGoesOnOnlyWithTheBytesTheStoppedRunRead) {
  write_file("screen.inp", kScreen);
  const std::string digest = run_program("sha256sum screen.inp").out.substr(0, 64);
  {
    BackgroundPelmarin run(viewer_path_, "screen.inp", "stopped", "", true);
    ASSERT_TRUE(wait_until([&] { return run.out().find("(E / R)") != std::string::npos; }, 60));
    run.answer("E\n");
    ASSERT_TRUE(wait_until([] { return file_exists("tmp_interrupted_run"); }, 60)) << run.out();
    std::string edited = kScreen;
    replace_once(edited, "C (beta[0.001:2:0.001]", "C (beta[0.004:2:0.004]");
    write_file("screen.inp", edited);
    run.kill_session(SIGKILL);
    run.wait(60);
  }
  ASSERT_TRUE(wait_until([&] { return processes_in(run_dir_->path()).empty(); }, 60));
  if (!file_exists("tmp_interrupted_run")) GTEST_SKIP() << "the run ended before it was stopped";
  EXPECT_NE(read_file("tmp_interrupted_run").find("\ninput " + digest + "\n"), std::string::npos)
      << read_file("tmp_interrupted_run");
  const RunResult refused = pelmarin("--resume screen.inp");
  EXPECT_EQ(refused.status, 73) << refused.out;
  write_file("screen.inp", kScreen);
  const RunResult resumed = pelmarin("--resume screen.inp", "", "", "timeout 600");
  EXPECT_EQ(resumed.status, 0) << resumed.out << resumed.err;
  EXPECT_NE(resumed.out.find("---> Resuming: "), std::string::npos) << resumed.out;
}

}  // namespace
