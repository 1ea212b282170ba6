// The progress lines of a whole run on a real pseudo-terminal: standard error is the terminal,
// the answer and the console text are files. What is drawn is read byte for byte.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "testing/helpers.h"
#include "testing/pseudo_terminal.h"

namespace {

// The example network with beta_A (14 values: 0.001 · 2^k up to 8.192), delta_A (5: 1 to 16,
// where the fixed step blows up and the check solves the sets again), gamma_AaB (8: 0.1 to
// 12.8), gamma_BaC (4: 1 to 8) and a non-integer eta_BaC (6: 1 to 1.5^5) screened: 13,440
// conditions, 5 varied, enough for the lines to count some of them on the way.
const char kScreen[] =
    "{\nA (beta[0.001:2:8.192];delta[1:2:16])\nB (beta[0.001:2:0.001];delta[1:2:1])\n"
    "C (beta[0.001:2:0.001];delta[1:2:1])\n}\n[\n"
    "A + B (alpha[1:2:1];gamma[0.1:2:12.8];eta[1:2:1])\n"
    "B + C (alpha[1:2:1];gamma[1:2:8];eta[1:1.5:7.59375])\n"
    "C - B (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\n]\nCPUs = 2\n";
constexpr long kConditions = 14 * 5 * 8 * 4 * 6;
constexpr long kVaried = 5;

// A piece of the terminal's text: a drawn line, an erase, or anything else written there.
struct Piece {
  enum Kind { kDrawn, kErased, kOther } kind;
  std::string text;
};

// Every line is drawn as "\r" text "\033[K" and erased as "\r\033[K".
std::vector<Piece> pieces_of(const std::string& terminal) {
  std::vector<Piece> pieces;
  const std::string clear = "\033[K";
  std::size_t at = 0;
  while (at < terminal.size()) {
    const std::size_t end = terminal[at] == '\r' ? terminal.find(clear, at) : std::string::npos;
    const std::size_t next_return = terminal.find('\r', at + 1);
    if (end == std::string::npos || (next_return != std::string::npos && next_return < end)) {
      const std::size_t stop = next_return == std::string::npos ? terminal.size() : next_return;
      pieces.push_back({Piece::kOther, terminal.substr(at, stop - at)});
      at = stop;
      continue;
    }
    const std::string text = terminal.substr(at + 1, end - at - 1);
    pieces.push_back({text.empty() ? Piece::kErased : Piece::kDrawn, text});
    at = end + clear.size();
  }
  return pieces;
}

// The stages one after the other, as the terminal shows them, each its lines then one erase.
struct Stage {
  bool of_conditions;      // a steady-state stage, else the sensitivities'
  std::string name;        // what its lines name before their counts ("steady states, solver")
  std::vector<long> done;  // the counts its lines show
};

// Checks every line drawn: the screen's totals, the percentage of the count, a rate once some
// are done, one stage's lines at a time, programs' messages only between them and nothing
// left drawn at the end.
std::vector<Stage> stages_drawn(const std::string& terminal) {
  // "  stage: done / total ...": the stage's name, when the line gives one, is group 1.
  const std::regex conditions(
      R"(  (?:([a-z ,]+): )?(\d+) / (\d+) conditions \((\d+\.\d)%\)(, [0-9.e+]+ conditions/s, about (\d+ h \d+ min|\d+ min \d+ s|\d+ s) left)?)");
  const std::regex parameters(R"(  (?:([a-z ,]+): )?(\d+) / (\d+) varied parameters done)");
  const std::vector<Piece> pieces = pieces_of(terminal);
  std::vector<Stage> stages;
  bool open = false;
  for (const Piece& piece : pieces) {
    // Messages of the programs (neato's warnings, for one) come between the stages, never
    // into a line while it is drawn.
    if (piece.kind == Piece::kOther) {
      EXPECT_FALSE(open) << "written over a drawn line: \"" << piece.text << "\"";
      continue;
    }
    if (piece.kind == Piece::kErased) {
      EXPECT_TRUE(open) << "an erase where no line was drawn";
      open = false;
      continue;
    }
    std::smatch m;
    const bool of_conditions = std::regex_match(piece.text, m, conditions);
    if (!of_conditions && !std::regex_match(piece.text, m, parameters)) {
      ADD_FAILURE() << "not a progress line: \"" << piece.text << "\"";
      continue;
    }
    const std::string name = m[1].str();
    const long done = std::stol(m[2]), total = std::stol(m[3]);
    // Both steady-state stages count every condition of the screen.
    EXPECT_EQ(total, of_conditions ? kConditions : kVaried) << piece.text;
    EXPECT_LE(done, total) << piece.text;
    if (of_conditions) {
      char percent[16];
      std::snprintf(percent, sizeof percent, "%.1f", 100.0 * static_cast<double>(done) / total);
      EXPECT_EQ(m[4].str(), percent) << piece.text;
      EXPECT_EQ(m[5].matched, done > 0) << piece.text;
    }
    if (!open) stages.push_back({of_conditions, name, {}});
    open = true;
    EXPECT_TRUE(stages.back().of_conditions == of_conditions && stages.back().name == name)
        << "a stage's line drawn over another's: " << piece.text;
    stages.back().done.push_back(done);
  }
  EXPECT_FALSE(open) << "the last line drawn is left on the terminal";
  if (!pieces.empty()) {
    EXPECT_EQ(pieces.back().kind, Piece::kErased);
  }
  for (const Stage& stage : stages)
    for (std::size_t i = 1; i < stage.done.size(); ++i) EXPECT_LE(stage.done[i - 1], stage.done[i]);
  return stages;
}

// Runs the screen answered "E" in the working directory with standard error on a terminal, the
// console in console.log, `viewer_path` the PATH with the stand-in viewer.
TerminalResult run_screen_on_terminal(
    const std::string& viewer_path,
    const std::function<void(const std::string&, pid_t)>& on_output = {}) {
  write_file("screen.inp", kScreen);
  write_file("answer", "E\n");
  const std::string command =
      "PATH=" + shell_quote(viewer_path) + " exec " + PELMARIN_BINARY + " screen.inp < answer";
  return run_on_terminal(
      [&] { execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr)); },
      "console.log", 600, on_output);
}

TEST(ProgressLine, DrawnWithItsCountsAndErasedAfterEveryStageOfARunOnATerminal) {
  ScratchDir tools;
  const std::string viewer_path = install_stand_in_viewer(tools.path());
  ScratchDir root;
  const TerminalResult run = run_screen_on_terminal(viewer_path);
  ASSERT_EQ(run.status, 0) << read_file("console.log") << run.terminal;
  ASSERT_EQ(split_lines(read_file("RESULTS/SteadyState.dat")).size(),
            static_cast<std::size_t>(kConditions));
  ASSERT_NE(run.terminal.find('\r'), std::string::npos) << "nothing was drawn on the terminal";
  const std::vector<Stage> stages = stages_drawn(run.terminal);
  // The solver's stage first, the sensitivities' last.
  ASSERT_GE(stages.size(), 2u);
  EXPECT_TRUE(stages.front().of_conditions);
  EXPECT_FALSE(stages.back().of_conditions);
}

// Interrupted as a Ctrl-C does (SIGINT to the terminal's foreground group) once the solver's
// line is drawn: the line is erased before the run ends and says why on its console.
TEST(ProgressLine, ErasedWhenTheRunIsInterruptedWhileItIsDrawn) {
  ScratchDir tools;
  const std::string viewer_path = install_stand_in_viewer(tools.path());
  ScratchDir root;
  bool sent = false;
  const TerminalResult run =
      run_screen_on_terminal(viewer_path, [&sent](const std::string& terminal, pid_t child) {
        if (!sent && terminal.find(" conditions (") != std::string::npos) {
          kill(-child, SIGINT);
          sent = true;
        }
      });
  ASSERT_TRUE(sent) << "no line was drawn: " << run.terminal;
  EXPECT_EQ(run.status, 130) << read_file("console.log");
  EXPECT_NE(read_file("console.log").find("---> Run interrupted by SIGINT"), std::string::npos)
      << read_file("console.log");
  EXPECT_FALSE(stages_drawn(run.terminal).empty());
}

}  // namespace
