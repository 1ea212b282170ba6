// The check of every steady-state row and the second pass, against the real
// g++ with GSL and mpirun: fixture tables with every kind of fault, and
// module runs of screens where the fixed step fails.
#include "steadystate/rowcheck_run.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "network/tables.h"
#include "steadystate/param_blocks.h"
#include "steadystate/rowcheck_source.h"
#include "steadystate/solver_run.h"
#include "steadystate/solver_source.h"
#include "testing/background_run.h"
#include "testing/daemons.h"
#include "testing/expected_text.h"
#include "testing/helpers.h"
#include "testing/network_builder.h"
#include "testing/reference_solver.h"
#include "testing/result_tables.h"
#include "testing/small_filesystem.h"
#include "testing/steady_state_module.h"

namespace {

using Vector = std::vector<double>;

// The header the solver writes above the sets that do not settle in uncomplete_runs.par.
std::string unsettled_header() {
  return expected_text("steadystate/testdata/uncomplete_runs_header.expected");
}

// The module's warning on the console when some sets do not settle.
std::vector<std::string> unsettled_warning() {
  return split_lines(expected_text("steadystate/testdata/unsettled_warning.expected"));
}

// The warning's first line and the list's header when some of the sets left oscillate: said
// as oscillating, not as the solver's time running out.
std::string oscillation_warning_line(const std::string& counts) {
  return "WARNING: There are certain parameter sets for which no steady-state solution exists: " +
         counts + " (RESULTS/SteadyState_status.dat says which).";
}

std::vector<std::string> oscillation_warning(const std::string& counts) {
  std::vector<std::string> lines = unsettled_warning();
  lines[0] = oscillation_warning_line(counts);
  return lines;
}

std::string count_line(int settled, int solved, int left) {
  return "Steady states: " + std::to_string(settled) + " settled by the first pass, " +
         std::to_string(solved) + " solved again, " + std::to_string(left) +
         " without a steady state (RESULTS/SteadyState_status.dat)";
}

// " v1 v2 …" with nine significant digits, as the solver writes numbers.
std::string written(const Vector& values) {
  std::string text;
  char number[64];
  for (double v : values) {
    std::snprintf(number, sizeof number, " %.9g", v);
    text += number;
  }
  return text;
}

// A steady-state line: the set, " \t ", the state.
std::string table_row(const Vector& set, const Vector& state) {
  return written(set) + " \t " + written(state);
}

std::string check_stage() {
  testing::internal::CaptureStdout();
  EXPECT_EQ(check_steady_states(), "");
  return testing::internal::GetCapturedStdout();
}

// A repression ring A -| B -| C -| A beside a toggle D -| E -| D.
// Columns: alpha of the links 0-4, beta 5-9, delta 10-14, gamma 15-19, eta 20-24.
void build_ring_and_toggle() {
  clear_test_network();
  const std::vector<double> one{1, 2, 1};
  for (const char* node : {"A", "B", "C", "D", "E"})
    add_test_node(node, {{"beta", one}, {"delta", one}});
  const std::vector<TestParam> link{{"alpha", one}, {"gamma", one}, {"eta", one}};
  add_test_link("A", '-', "B", link);
  add_test_link("B", '-', "C", link);
  add_test_link("C", '-', "A", link);
  add_test_link("D", '-', "E", link);
  add_test_link("E", '-', "D", link);
}

ReferenceModel ring_and_toggle_model() {
  ReferenceModel model{{5, 6, 7, 8, 9}, {10, 11, 12, 13, 14}, {}};
  const int ends[5][2] = {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 3}};
  for (int l = 0; l < 5; ++l)
    model.links.push_back({ends[l][0], ends[l][1], true, l, 15 + l, 20 + l});
  return model;
}

// A set of the fixture network: the ring's alpha, delta and eta, the toggle's.
Vector ring_and_toggle_set(double ring_alpha, double ring_delta, double ring_eta,
                           double toggle_alpha, double toggle_eta, double beta_a = 1) {
  Vector p(25, 1.0);
  for (int l = 0; l < 3; ++l) {
    p[l] = ring_alpha;
    p[10 + l] = ring_delta;
    p[20 + l] = ring_eta;
  }
  for (int l = 3; l < 5; ++l) {
    p[l] = toggle_alpha;
    p[20 + l] = toggle_eta;
  }
  p[5] = beta_a;
  return p;
}

Vector state_of(const std::string& row) {
  const Vector numbers = line_numbers(row.substr(row.find('\t') + 1));
  return numbers;
}

void expect_near_reference(const Vector& state, const Vector& reference) {
  ASSERT_EQ(state.size(), reference.size());
  for (std::size_t x = 0; x < state.size(); ++x)
    EXPECT_NEAR(state[x], reference[x], 1e-6 * std::fabs(reference[x])) << "node " << x;
}

// Every kind of fault the fixed step leaves, in one table of one network.
TEST(RowCheck, FixtureRowsOfEveryFault) {
  ScratchDir dir;
  build_ring_and_toggle();
  number_of_CPUs = 3;
  const ReferenceModel model = ring_and_toggle_model();
  const Vector tame = ring_and_toggle_set(1, 1, 4, 1, 1);
  const Vector blow_up = ring_and_toggle_set(10, 8, 4, 1, 1);
  const Vector saddle = ring_and_toggle_set(1, 1, 4, 4, 2);
  const Vector oscillating = ring_and_toggle_set(10, 2, 4, 1, 1, 1.2);
  const Vector cycling = ring_and_toggle_set(1, 1, 4, 1, 1, 2);
  const Vector fractional = ring_and_toggle_set(1, 1, 2.52, 1, 1.5);

  const ReferenceState tame_ss = reference_steady_state(model, tame);
  const ReferenceState fractional_ss = reference_steady_state(model, fractional);
  ASSERT_TRUE(tame_ss.settled);
  ASSERT_TRUE(fractional_ss.settled);
  Vector negative = tame_ss.state;
  negative[1] = -0.077;
  Vector spurious = tame_ss.state;
  for (double& v : spurious) v *= 1.3;
  // The symmetric toggle's saddle on the diagonal, the ring at its rest.
  Vector on_diagonal = tame_ss.state;
  on_diagonal[3] = on_diagonal[4] = 1.4;
  const Vector saddle_point = reference_root(model, saddle, on_diagonal);
  ASSERT_EQ(saddle_point.size(), 5u);
  const Vector zeros(5, 0.0);

  const std::vector<std::string> rows = {
      table_row(tame, tame_ss.state),  table_row(blow_up, zeros),
      table_row(tame, negative),       table_row(tame, spurious),
      table_row(saddle, saddle_point), table_row(oscillating, zeros),
      table_row(cycling, zeros),       table_row(fractional, fractional_ss.state),
  };
  ASSERT_EQ(mkdir("RESULTS", 0755), 0);
  ASSERT_EQ(mkdir("module_SSODE", 0755), 0);
  write_file("RESULTS/SteadyState.dat", join_lines(rows));
  // The first pass lists the sets it ran to the time limit.
  write_file("uncomplete_runs.par",
             unsettled_header() + written(oscillating) + "\n" + written(cycling) + "\n");

  const std::string console = check_stage();

  // The saddle's set is said as on an unstable point: no time of the solver's settles it.
  std::vector<std::string> expected_console = {count_line(2, 4, 2), ""};
  for (const std::string& line : unsettled_warning()) expected_console.push_back(line);
  expected_console[2] =
      "WARNING: There are certain parameter sets whose trajectory from zero reaches no stable "
      "steady state: 1 of them oscillates, 1 ends on an unstable point "
      "(RESULTS/SteadyState_status.dat says which).";
  EXPECT_EQ(console, join_lines(expected_console));
  EXPECT_EQ(status_words(), (std::vector<std::string>{
                                "settled", "solved-again blow-up", "solved-again negative",
                                "solved-again residual", "unstable-point unstable",
                                "oscillation not-settled", "solved-again not-settled", "settled"}));
  const std::vector<std::string> table = split_lines(read_file("RESULTS/SteadyState.dat"));
  ASSERT_EQ(table.size(), rows.size());
  EXPECT_EQ(table[0], rows[0]);
  EXPECT_EQ(table[7], rows[7]);
  for (int r : {1, 2, 3, 6}) {
    SCOPED_TRACE(rows[r]);
    // The same set, the same line format.
    EXPECT_EQ(table[r].substr(0, table[r].find('\t') + 2),
              rows[r].substr(0, rows[r].find('\t') + 2));
    const Vector set = line_numbers(rows[r].substr(0, rows[r].find('\t')));
    const ReferenceState reference = reference_steady_state(model, set);
    ASSERT_TRUE(reference.settled);
    expect_near_reference(state_of(table[r]), reference.state);
    EXPECT_LT(relative_residual(model, set, state_of(table[r])), 1e-7);
  }
  EXPECT_EQ(table[4], table_row(saddle, zeros));
  EXPECT_EQ(table[5], rows[5]);
  // The list kept as it is, under a header that says the oscillating set oscillates.
  EXPECT_EQ(
      read_file("uncomplete_runs.par"),
      "\n\n WARNING ! Steady state not reached: 1 of these parameter sets oscillates, 1 ends on "
      "an unstable point (RESULTS/SteadyState_status.dat gives each set's outcome). An "
      "oscillating set keeps changing whatever tmax and time step (h): it has no steady state to "
      "reach. A set on an unstable point has no stable steady state there: no tmax or time step "
      "(h) makes it one.\n\nProblems with following parameter sets: \n\n\n" +
          written(saddle) + "\n" + written(oscillating) + "\n");
  EXPECT_EQ(list_dir("module_SSODE"),
            (std::vector<std::string>{"SSCHECK", "SSCHECK.cc", "SSCHECK_parallel_runfile.sh",
                                      "checked_CPU1", "checked_CPU2", "checked_CPU3"}));
  EXPECT_EQ(list_dir("."),
            (std::vector<std::string>{"RESULTS", "module_SSODE", "uncomplete_runs.par"}));
}

// A check process killed while it works (the OOM killer, an administrator)
// leaves rows without a verdict: they stay as the first pass wrote them, are
// unchecked, and neither counted nor listed as sets without a steady state;
// the module is incomplete.
TEST(RowCheck, KilledCheckProcess) {
  ScratchDir dir;
  build_ring_and_toggle();
  number_of_CPUs = 3;
  const Vector oscillating = ring_and_toggle_set(10, 2, 4, 1, 1, 1.2);
  const Vector zeros(5, 0.0);
  // Process 2 takes the rows r % 3 == 1: slow oscillations the first pass
  // listed, then blow-ups, which have a steady state.
  std::vector<Vector> sets;
  std::string listed_first;
  for (int r = 0; r < 120; ++r) {
    sets.push_back(r % 3 == 1 && r < 60 ? oscillating
                                        : ring_and_toggle_set(10, 8, 4, 1, 1, 1 + 0.01 * r));
    if (sets.back() == oscillating) listed_first += written(oscillating) + "\n";
  }
  std::vector<std::string> rows;
  for (const Vector& set : sets) rows.push_back(table_row(set, zeros));
  ASSERT_EQ(mkdir("RESULTS", 0755), 0);
  ASSERT_EQ(mkdir("module_SSODE", 0755), 0);
  write_file("RESULTS/SteadyState.dat", join_lines(rows));
  write_file("uncomplete_runs.par", unsettled_header() + listed_first);

  std::atomic<bool> checked{false}, killed{false};
  std::thread killer([&] {
    pid_t pid = 0;
    wait_until(
        [&] {
          pid = process_in(dir.path(), {"./SSCHECK", "RESULTS/SteadyState.dat", "1", "3"});
          return pid > 0 || checked;
        },
        600);
    killed = pid > 0 && kill(pid, SIGKILL) == 0;
  });
  testing::internal::CaptureStdout();
  const std::string shortfall = check_steady_states();
  const bool complete = recheck_SSODE(shortfall);
  const std::string console = testing::internal::GetCapturedStdout();
  checked = true;
  killer.join();
  ASSERT_TRUE(killed) << "the check process 2 ended before it could be killed";

  EXPECT_FALSE(complete);
  const std::vector<std::string> status = status_words();
  const std::vector<std::string> table = split_lines(read_file("RESULTS/SteadyState.dat"));
  ASSERT_EQ(status.size(), rows.size());
  ASSERT_EQ(table.size(), rows.size());
  const std::string unsettled = read_file("uncomplete_runs.par");
  int settled = 0, solved = 0, left = 0, unchecked = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    SCOPED_TRACE(std::to_string(r) + " " + status[r]);
    const std::string set_line = written(sets[r]) + "\n";
    if (status[r] == "unchecked") {
      ++unchecked;
      EXPECT_EQ(table[r], rows[r]);
      if (sets[r] != oscillating) {
        EXPECT_EQ(unsettled.find(set_line), std::string::npos);
      }
    } else if (status[r] == "settled") {
      ++settled;
    } else if (status[r].compare(0, 13, "solved-again ") == 0) {
      ++solved;
    } else {
      ++left;
      EXPECT_NE(unsettled.find(set_line), std::string::npos);
    }
  }
  // The killed process's last row has no verdict.
  EXPECT_EQ(status[118], "unchecked");
  EXPECT_NE(
      console.find("Steady states: " + std::to_string(settled) + " settled by the first pass, " +
                   std::to_string(solved) + " solved again, " + std::to_string(left) +
                   " without a steady state, " + std::to_string(unchecked) +
                   " not checked (RESULTS/SteadyState_status.dat)\n"),
      std::string::npos)
      << console;
  const std::string incomplete =
      "  -> incomplete after the check of the rows: " + std::to_string(unchecked) +
      " rows of RESULTS/SteadyState.dat not checked (unchecked in "
      "RESULTS/SteadyState_status.dat): the check process";
  EXPECT_NE(console.find(incomplete), std::string::npos) << console;
  EXPECT_NE(shortfall.find("2 of 3 did not end normally"), std::string::npos) << shortfall;
}

// The entries of a directory whose names end with `suffix`.
std::vector<std::string> entries_ending(const std::string& dir, const std::string& suffix) {
  std::vector<std::string> names;
  for (const std::string& name : list_dir(dir))
    if (name.size() >= suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      names.push_back(name);
  return names;
}

// A disk that fills during the check, on a small file system of its own:
// whatever could not be written, the first pass's table and list stay as they
// were, nothing half-written is left, the count line claims no set without a
// steady state, and the module is incomplete. With room enough the same check
// rewrites the table.
TEST(RowCheck, FullDisk) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  build_ring_and_toggle();
  number_of_CPUs = 3;
  std::string sscheck;
  {
    ScratchDir compile;
    write_SSCHECK();
    sscheck = read_file("SSCHECK");
  }
  ASSERT_FALSE(sscheck.empty());
  // Blow-ups of sets with a steady state: every row is solved again.
  std::vector<std::string> rows;
  for (int r = 0; r < 1500; ++r)
    rows.push_back(table_row(ring_and_toggle_set(10, 8, 4, 1, 1, 1 + 0.001 * r), Vector(5, 0.0)));
  const std::string first_pass = join_lines(rows);
  // The first pass ran the first set to its time limit.
  const std::string first_list =
      unsettled_header() + written(ring_and_toggle_set(10, 8, 4, 1, 1)) + "\n";

  struct Outcome {
    std::string shortfall, console;
    std::uint64_t verdict_bytes = 0;
  };
  const auto check_with_free = [&](std::uint64_t free, Outcome& outcome) {
    ScratchDir dir;
    SmallFileSystem fs(dir.path() + "/fs", "8m");
    REQUIRE_MOUNTED(fs);
    ASSERT_EQ(mkdir("RESULTS", 0755), 0);
    ASSERT_EQ(mkdir("module_SSODE", 0755), 0);
    write_file("RESULTS/SteadyState.dat", first_pass);
    write_file("uncomplete_runs.par", first_list);
    write_file("SSCHECK", sscheck);
    ASSERT_EQ(chmod("SSCHECK", 0755), 0);
    ASSERT_EQ(read_file("SSCHECK"), sscheck);
    ASSERT_LE(fs.leave_free(free), free + 4096);
    testing::internal::CaptureStdout();
    outcome.shortfall = check_steady_states();
    outcome.console = testing::internal::GetCapturedStdout();
    for (const std::string& name : list_dir("module_SSODE"))
      if (name.rfind("checked_CPU", 0) == 0)
        outcome.verdict_bytes += read_file("module_SSODE/" + name).size();
    EXPECT_EQ(entries_ending(".", ".part"), std::vector<std::string>{});
    EXPECT_EQ(entries_ending("RESULTS", ".part"), std::vector<std::string>{});
    EXPECT_EQ(entries_ending("RESULTS", ".checked"), std::vector<std::string>{});
    if (!outcome.shortfall.empty()) {
      EXPECT_EQ(read_file("RESULTS/SteadyState.dat"), first_pass);
      EXPECT_EQ(read_file("uncomplete_runs.par"), first_list);
      EXPECT_EQ(outcome.console.find(" without a steady state,"), std::string::npos)
          << outcome.console;
      testing::internal::CaptureStdout();
      EXPECT_FALSE(recheck_SSODE(outcome.shortfall));
      EXPECT_NE(testing::internal::GetCapturedStdout().find(
                    "  -> incomplete after the check of the rows: " + outcome.shortfall + "\n"),
                std::string::npos);
    } else {
      EXPECT_NE(read_file("RESULTS/SteadyState.dat"), first_pass);
      EXPECT_EQ(status_words().size(), rows.size());
      EXPECT_FALSE(file_exists("uncomplete_runs.par"));
    }
  };

  Outcome roomy;
  check_with_free(4 << 20, roomy);
  if (IsSkipped() || HasFatalFailure()) return;
  EXPECT_EQ(roomy.shortfall, "");
  EXPECT_EQ(roomy.console, count_line(0, static_cast<int>(rows.size()), 0) + "\n\n");
  ASSERT_GT(roomy.verdict_bytes, 0u);

  // The status file and the new table are written side by side: either meets the full disk.
  const std::string unwritten =
      " cannot be written (No space left on device): the table and uncomplete_runs.par are the "
      "first pass's";
  const auto expect_unwritten = [&](const std::string& shortfall) {
    EXPECT_TRUE(shortfall == "RESULTS/SteadyState_status.dat" + unwritten ||
                shortfall == "RESULTS/SteadyState.dat" + unwritten)
        << shortfall;
  };
  Outcome full;
  check_with_free(0, full);
  expect_unwritten(full.shortfall);
  // Each verdict file, the run script and the status file on pages of their own; the
  // rewritten table, as large as the first, does not fit.
  Outcome verdicts_only;
  check_with_free(roomy.verdict_bytes + 8 * 4096 + rows.size() * 24, verdicts_only);
  EXPECT_EQ(verdicts_only.verdict_bytes, roomy.verdict_bytes);
  expect_unwritten(verdicts_only.shortfall);
}

struct ModuleRun {
  std::string console;
  std::string first_pass;  // the table as the solver left it, before the check
  bool first_pass_complete;
};

// Runs the steady-state module as the pipeline does.
ModuleRun run_steady_state_module() {
  ModuleRun run;
  testing::internal::CaptureStdout();
  run.first_pass_complete = solve_as_the_pipeline_does();
  run.first_pass = read_file("RESULTS/SteadyState.dat");
  EXPECT_TRUE(recheck_SSODE(check_steady_states()));
  run.console = testing::internal::GetCapturedStdout();
  return run;
}

const std::vector<std::string> kRunLines = {
    "* Calculate steady-state activities *",
    "  executing SSODE module ",
    "  -> done",
    "",
};

ReferenceModel example_model() {
  // Columns: alpha 0-2, beta 3-5, delta 6-8, gamma 9-11, eta 12-14; A -> B, B -> C, C -| B.
  return {{3, 4, 5},
          {6, 7, 8},
          {{0, 1, false, 0, 9, 12}, {1, 2, false, 1, 10, 13}, {2, 1, true, 2, 11, 14}}};
}

// Every row right against the reference, or flagged: zeros, a status of a
// set without a steady state and a line in uncomplete_runs.par.
struct ScreenOutcome {
  int settled = 0, solved = 0, left = 0;
};

ScreenOutcome expect_right_or_flagged(const ReferenceModel& model) {
  const std::vector<std::string> table = split_lines(read_file("RESULTS/SteadyState.dat"));
  const std::vector<std::string> status = status_words();
  EXPECT_EQ(status.size(), table.size());
  const std::string unsettled =
      file_exists("uncomplete_runs.par") ? read_file("uncomplete_runs.par") : "";
  ScreenOutcome outcome;
  for (std::size_t r = 0; r < table.size() && r < status.size(); ++r) {
    SCOPED_TRACE(table[r] + " / " + status[r]);
    const Vector set = line_numbers(table[r].substr(0, table[r].find('\t')));
    const ReferenceState reference = reference_steady_state(model, set);
    const std::string listed = table[r].substr(0, table[r].find('\t') - 1) + "\n";
    if (reference.settled) {
      EXPECT_TRUE(status[r] == "settled" || status[r].compare(0, 13, "solved-again ") == 0);
      expect_near_reference(state_of(table[r]), reference.state);
      EXPECT_EQ(unsettled.find(listed), std::string::npos);
    } else {
      EXPECT_TRUE(status[r].compare(0, 12, "oscillation ") == 0 ||
                  status[r].compare(0, 15, "unstable-point ") == 0 ||
                  status[r].compare(0, 14, "not-converged ") == 0);
      EXPECT_EQ(state_of(table[r]), Vector(model.beta.size(), 0.0));
      EXPECT_NE(unsettled.find(listed), std::string::npos);
    }
    outcome.settled += status[r] == "settled";
    outcome.solved += status[r].compare(0, 13, "solved-again ") == 0;
    outcome.left += !reference.settled;
  }
  return outcome;
}

// Decay constants from 1 to 16: the fixed step blows up from 5.67 on.
TEST(RowCheck, ExampleNetworkWithFastDecay) {
  ScratchDir dir;
  build_example_network();
  v3_NODES_PARAMS[0][0] = {0.001, 10, 0.1};
  for (int i = 0; i < 3; ++i) v3_NODES_PARAMS[i][1] = {1, 4, 16};
  number_of_CPUs = 4;
  const std::string console = run_steady_state_module().console;

  const ScreenOutcome outcome = expect_right_or_flagged(example_model());
  EXPECT_EQ(outcome.settled + outcome.solved, 81);
  EXPECT_EQ(outcome.left, 0);
  EXPECT_GT(outcome.solved, 0);
  std::vector<std::string> expected = kRunLines;
  expected.push_back(count_line(outcome.settled, outcome.solved, 0));
  expected.push_back("");
  EXPECT_EQ(console, join_lines(expected));
  EXPECT_FALSE(file_exists("uncomplete_runs.par"));
  for (const std::string& row : split_lines(read_file("RESULTS/SteadyState.dat")))
    EXPECT_NE(state_of(row)[0], 0) << row;
}

// A ring of three repressions: fast decay settles, slower decay oscillates.
TEST(RowCheck, RepressionRing) {
  ScratchDir dir;
  clear_test_network();
  for (const char* node : {"A", "B", "C"})
    add_test_node(node, {{"beta", {1, 2, 1}}, {"delta", {0.5, 3, 13.5}}});
  const std::vector<TestParam> link{
      {"alpha", {10, 2, 10}}, {"gamma", {1, 2, 1}}, {"eta", {4, 2, 4}}};
  add_test_link("A", '-', "B", link);
  add_test_link("B", '-', "C", link);
  add_test_link("C", '-', "A", link);
  number_of_CPUs = 4;
  const std::string console = run_steady_state_module().console;

  ReferenceModel ring{{3, 4, 5},
                      {6, 7, 8},
                      {{0, 1, true, 0, 9, 12}, {1, 2, true, 1, 10, 13}, {2, 0, true, 2, 11, 14}}};
  const ScreenOutcome outcome = expect_right_or_flagged(ring);
  EXPECT_EQ(outcome.settled + outcome.solved + outcome.left, 64);
  EXPECT_GT(outcome.left, 0);
  EXPECT_GT(outcome.solved, 0);
  std::vector<std::string> expected = kRunLines;
  expected.push_back(count_line(outcome.settled, outcome.solved, outcome.left));
  expected.push_back("");
  // A ring of three repressions oscillates for some of its sets.
  int oscillating = 0;
  for (const std::string& line : split_lines(read_file("RESULTS/SteadyState_status.dat")))
    oscillating += line.find("\toscillation\t") != std::string::npos;
  ASSERT_GT(oscillating, 0);
  // and ends on its unstable point for others: neither is the solver's time running out.
  int unstable = 0;
  for (const std::string& line : split_lines(read_file("RESULTS/SteadyState_status.dat")))
    unstable += line.find("\tunstable-point\t") != std::string::npos;
  const int others = outcome.left - oscillating - unstable;
  std::string counts =
      std::to_string(oscillating) + " of them oscillate" + (oscillating == 1 ? "s" : "");
  if (unstable > 0)
    counts += ", " + std::to_string(unstable) + (unstable == 1 ? " ends" : " end") +
              " on an unstable point";
  if (others > 0)
    counts += ", " + std::to_string(others) + (others == 1 ? " other has" : " others have") +
              " no stable steady state the check found";
  std::vector<std::string> warning = oscillation_warning(counts);
  if (unstable > 0)
    warning[0] =
        "WARNING: There are certain parameter sets whose trajectory from zero reaches no stable "
        "steady state: " +
        counts + " (RESULTS/SteadyState_status.dat says which).";
  for (const std::string& line : warning) expected.push_back(line);
  EXPECT_EQ(console, join_lines(expected));
}

// Where every set settles the table is the first pass's, byte for byte, and
// the console is the module's own.
TEST(RowCheck, ExampleScreenUnchanged) {
  ScratchDir dir;
  build_example_network();
  const ModuleRun run = run_steady_state_module();
  EXPECT_TRUE(run.first_pass_complete);
  EXPECT_EQ(run.console, join_lines(kRunLines));
  EXPECT_EQ(read_file("RESULTS/SteadyState.dat"), run.first_pass);
  EXPECT_EQ(status_words(), std::vector<std::string>(7, "settled"));
  EXPECT_EQ(
      list_dir("RESULTS"),
      (std::vector<std::string>{"SteadyState.dat", "SteadyState_status.dat", "resultmap.txt"}));
  EXPECT_FALSE(file_exists("uncomplete_runs.par"));
}

// A small table is checked by processes started without the launcher, a large one through it;
// either way every row has its verdict. The launches are seen through an mpirun that notes
// its arguments before it runs the real one.
TEST(RowCheck, SmallTablesHereLargeOnesThroughTheLauncher) {
  ScratchDir tools;
  write_file(tools.path() + "/mpirun", "#!/bin/sh\necho \"$*\" >> " + tools.path() +
                                           "/launches\nexec /usr/bin/mpirun \"$@\"\n");
  chmod((tools.path() + "/mpirun").c_str(), 0755);
  const std::string path = std::getenv("PATH");
  setenv("PATH", (tools.path() + ":" + path).c_str(), 1);
  struct Case {
    double beta_a_stop;  // beta_A from 0.001 by steps of 1.01
    int sets;
    bool launched;
  };
  // 0.001 * 1.01^k <= stop: 3 and 400 values, times 27 decay constants.
  for (const Case& c : {Case{0.00103, 81, false}, Case{0.0531, 10800, true}}) {
    ScratchDir dir;
    build_example_network();
    v3_NODES_PARAMS[0][0] = {0.001, 1.01, c.beta_a_stop};
    for (int i = 0; i < 3; ++i) v3_NODES_PARAMS[i][1] = {1, 4, 16};
    number_of_CPUs = 4;
    run_program("rm -f " + tools.path() + "/launches");
    const std::string console = run_steady_state_module().console;
    const std::vector<std::string> status = status_words();
    ASSERT_EQ(status.size(), static_cast<std::size_t>(c.sets));
    int settled = 0, solved = 0;
    for (const std::string& verdict : status) {
      settled += verdict == "settled";
      solved += verdict.compare(0, 13, "solved-again ") == 0;
    }
    EXPECT_EQ(settled + solved, c.sets) << read_file("RESULTS/SteadyState_status.dat");
    EXPECT_GT(solved, 0);
    EXPECT_NE(console.find(count_line(settled, solved, 0)), std::string::npos) << console;
    const std::string launches = read_file(tools.path() + "/launches");
    EXPECT_NE(launches.find("-np 4 sh SSODE_parallel_runfile.sh"), std::string::npos);
    EXPECT_EQ(launches.find("-np 4 sh SSCHECK_parallel_runfile.sh") != std::string::npos,
              c.launched)
        << launches;
  }
  setenv("PATH", path.c_str(), 1);
}

}  // namespace
