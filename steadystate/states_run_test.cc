// Every steady state of every condition, against the real g++ with GSL and
// mpirun, checked against NumPy and SciPy (testing/steady_states.py): the
// basin of the rows, the search for all stable states, the oscillations.
#include "steadystate/states_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "network/tables.h"
#include "steadystate/param_blocks.h"
#include "steadystate/rowcheck_run.h"
#include "steadystate/solver_run.h"
#include "steadystate/solver_source.h"
#include "steadystate/states_source.h"
#include "testing/helpers.h"
#include "testing/network_builder.h"
#include "testing/reference_solver.h"
#include "testing/result_tables.h"
#include "testing/scipy_reference.h"
#include "testing/steady_state_module.h"

namespace {

using Vector = std::vector<double>;

struct Row {
  Vector set, state;
};

std::vector<Row> table_rows() {
  std::vector<Row> rows;
  for (const std::string& line : split_lines(read_file("RESULTS/SteadyState.dat"))) {
    const std::size_t tab = line.find('\t');
    rows.push_back({line_numbers(line.substr(0, tab)), line_numbers(line.substr(tab + 1))});
  }
  return rows;
}

void expect_same_state(const Vector& state, const Vector& reference, double tolerance) {
  ASSERT_EQ(state.size(), reference.size());
  for (std::size_t x = 0; x < state.size(); ++x)
    EXPECT_NEAR(state[x], reference[x], tolerance * std::fabs(reference[x])) << "node " << x;
}

const std::vector<double> kFixedFour{4, 2, 4};

// One node activating itself: column order alpha, beta, delta, gamma, eta.
void build_self_activation(const std::vector<double>& delta, const std::vector<double>& eta) {
  clear_test_network();
  add_test_node("A", {{"beta", {0.05, 2, 0.05}}, {"delta", delta}});
  add_test_link("A", '+', "A", {{"alpha", {16, 2, 16}}, {"gamma", {1, 2, 1}}, {"eta", eta}});
}
const ReferenceModel kSelfActivation{{1}, {2}, {{0, 0, false, 0, 3, 4}}};

// A activates B and B activates A; columns alpha_AaB, alpha_BaA, beta_A,
// beta_B, delta_A, delta_B, gamma_AaB, gamma_BaA, eta_AaB, eta_BaA.
void build_mutual_activation(const std::vector<double>& delta_a) {
  clear_test_network();
  add_test_node("A", {{"beta", {0.0625, 2, 0.0625}}, {"delta", delta_a}});
  add_test_node("B", {{"beta", {0.0625, 2, 0.0625}}, {"delta", {0.5, 2, 0.5}}});
  add_test_link("A", '+', "B", {{"alpha", {16, 2, 16}}, {"gamma", {1, 2, 1}}, {"eta", {2, 2, 2}}});
  add_test_link("B", '+', "A", {{"alpha", {4, 2, 4}}, {"gamma", {1, 2, 1}}, {"eta", {2, 2, 2}}});
}
const ReferenceModel kMutualActivation{
    {2, 3}, {4, 5}, {{0, 1, false, 0, 6, 8}, {1, 0, false, 1, 7, 9}}};

// Every row is the state the trajectory from zero reaches; the rows the
// fixed step put into the other basin say so.
TEST(Basin, RowsAreTheStatesReachedFromZero) {
  struct Case {
    const char* name;
    void (*build)();
    const ReferenceModel& model;
    std::vector<std::string> status;
  };
  const std::vector<Case> cases = {
      {"self-activation at delta 4 and 8",
       [] {
         build_self_activation({4, 2, 8}, kFixedFour);
       },
       kSelfActivation,
       {"settled", "solved-again basin"}},
      {"mutual activation at delta_A 1.34, 2.69, 5.37",
       [] {
         build_mutual_activation({1.3425, 2, 5.37});
       },
       kMutualActivation,
       {"settled", "settled", "solved-again basin"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    c.build();
    number_of_CPUs = 2;
    run_checked_steady_state_module();
    EXPECT_EQ(status_words(), c.status);
    const std::vector<Row> rows = table_rows();
    ASSERT_EQ(rows.size(), c.status.size());
    for (const Row& row : rows) {
      const std::vector<Vector> zero = scipy_reference(c.model, row.set, "zero");
      ASSERT_EQ(zero.size(), 1u);
      expect_same_state(row.state, zero[0], 1e-6);
    }
  }
}

// A line of the search program's answers: the count, then the states.
std::vector<Vector> states_of(const std::string& line) {
  std::vector<std::string> blocks;
  std::size_t from = 0;
  for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
    blocks.push_back(line.substr(from, tab - from));
  blocks.push_back(line.substr(from));
  std::vector<Vector> states;
  for (std::size_t k = 1; k < blocks.size(); ++k) states.push_back(line_numbers(blocks[k]));
  EXPECT_EQ(std::to_string(states.size()), blocks[0]) << line;
  return states;
}

bool same(const Vector& a, const Vector& b, double tolerance) {
  if (a.size() != b.size()) return false;
  for (std::size_t x = 0; x < a.size(); ++x)
    if (!(std::fabs(a[x] - b[x]) <= tolerance * std::fabs(b[x]))) return false;
  return true;
}

// The line after the search; `searched`: with the table of states.
std::string summary_line(int multistable, int oscillating, bool searched = true) {
  return "Steady states: " + std::to_string(multistable) +
         " conditions with two or more stable states, " + std::to_string(oscillating) +
         " oscillating (" + (searched ? "RESULTS/SteadyState_states.dat, " : "") +
         "RESULTS/Oscillations.dat)\n\n";
}

// Every row's states are the stable steady states of the nullclines'
// intersections, the row's own first when it is settled; returns how many
// rows have two or more.
int expect_every_stable_state(const ReferenceModel& model) {
  const std::vector<Row> rows = table_rows();
  const std::vector<std::vector<Vector>> states = states_by_row(rows.size());
  const std::vector<std::string> status = status_words();
  int multistable = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    SCOPED_TRACE("row " + std::to_string(r + 1));
    const std::vector<Vector>& found = states[r];
    const std::vector<Vector> reference = scipy_reference(model, rows[r].set, "all");
    EXPECT_EQ(found.size(), reference.size());
    for (const Vector& state : reference) {
      bool listed = false;
      for (const Vector& f : found) listed = listed || same(f, state, 1e-6);
      EXPECT_TRUE(listed) << "a stable state missing: " << state[0];
    }
    if (status[r] == "settled" && !found.empty()) {
      EXPECT_TRUE(same(found[0], rows[r].state, 1e-9));
    }
    multistable += found.size() >= 2;
  }
  return multistable;
}

// The number of trajectories the search followed for every row, as the
// program tells it in its "trace" mode (one process, every row).
std::vector<int> trajectories_followed(int starts) {
  const RunResult run = run_program(
      "module_SSODE/STATES RESULTS/SteadyState.dat RESULTS/SteadyState_status.dat 0 1 " +
      std::to_string(starts) + " trace");
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<int> followed;
  for (const std::string& line : split_lines(run.err)) {
    const std::string row = std::to_string(followed.size()) + " followed ";
    EXPECT_EQ(line.rfind(row, 0), 0u) << line;
    followed.push_back(std::atoi(line.c_str() + row.size()));
  }
  return followed;
}

// Where the links split the nodes in two groups (a cooperative system once
// the second group is counted downwards), a set with one stable state
// follows at most the trajectories from the box's least and greatest
// corners; a set with several follows every vertex of the box (the two
// corners among them) and then whole rounds of spread starts, one at least.
// Returns the rows that stopped after the two corners.
int expect_monostable_sets_stop_after_the_corners(bool ordered) {
  const std::vector<int> followed = trajectories_followed(kDefaultStarts);
  const std::vector<std::vector<Vector>> states = states_by_row(followed.size());
  EXPECT_EQ(followed.size(), table_rows().size());
  const int vertices = 1 << NODE_NAME.size();
  const auto every_vertex_and_rounds = [vertices](int n) {
    return n >= vertices + kDefaultStarts && (n - vertices) % kDefaultStarts == 0;
  };
  int after_corners = 0;
  for (std::size_t r = 0; r < followed.size(); ++r) {
    SCOPED_TRACE("row " + std::to_string(r + 1));
    if (states[r].size() >= 2)
      EXPECT_TRUE(every_vertex_and_rounds(followed[r])) << followed[r];
    else if (ordered)
      EXPECT_LE(followed[r], 2);
    else
      EXPECT_TRUE(followed[r] == 0 || every_vertex_and_rounds(followed[r])) << followed[r];
    after_corners += followed[r] == 2;
  }
  return after_corners;
}

// Columns alpha_AiB, alpha_BiA, beta_A, beta_B, delta_A, delta_B, gamma_AiB,
// gamma_BiA, eta_AiB, eta_BiA.
void build_toggle_switch() {
  clear_test_network();
  for (const char* node : {"A", "B"})
    add_test_node(node, {{"beta", {1, 2, 1}}, {"delta", {1, 2, 1}}});
  add_test_link("A", '-', "B", {{"alpha", {1, 3, 9}}, {"gamma", {1, 2, 1}}, {"eta", {2, 2, 2}}});
  add_test_link("B", '-', "A", {{"alpha", {1, 3, 9}}, {"gamma", {1, 2, 1}}, {"eta", {2, 2, 2}}});
}
const ReferenceModel kToggleSwitch{{2, 3}, {4, 5}, {{0, 1, true, 0, 6, 8}, {1, 0, true, 1, 7, 9}}};

// A toggle switch with symmetric and asymmetric strengths: two stable states
// in the bistable range (also where the trajectory from zero ends on the
// saddle), one outside; the same files whatever the number of processes.
TEST(States, ToggleSwitchEveryStableStateOnEveryNumberOfProcesses) {
  std::string states_file;
  for (int cpus : {1, 4}) {
    SCOPED_TRACE(std::to_string(cpus) + " CPUs");
    ScratchDir dir;
    build_toggle_switch();
    number_of_CPUs = cpus;
    const std::string console = run_module_and_search(kDefaultStarts);
    const int multistable = expect_every_stable_state(kToggleSwitch);
    EXPECT_GE(multistable, 2);
    EXPECT_LT(multistable, 9);
    EXPECT_EQ(console, summary_line(multistable, 0));
    EXPECT_EQ(read_file("RESULTS/Oscillations.dat"),
              "row\tperiod\tA_min\tA_max\tB_min\tB_max\tnote\n");
    if (states_file.empty()) states_file = read_file("RESULTS/SteadyState_states.dat");
    EXPECT_EQ(read_file("RESULTS/SteadyState_states.dat"), states_file);
    EXPECT_TRUE(file_exists("module_SSODE/STATES"));
    EXPECT_TRUE(file_exists("module_SSODE/states_CPU" + std::to_string(cpus)));
    EXPECT_FALSE(file_exists("STATES.cc"));
    if (cpus == 1) {
      EXPECT_GT(expect_monostable_sets_stop_after_the_corners(true), 0);
    }
  }
}

// A toggle switch whose two nodes also activate themselves: up to three
// stable states, the middle one (both low) between the two the corners'
// trajectories reach, which the other starts must still find. Columns
// alpha_AiB, alpha_BiA, alpha_AaA, alpha_BaB, beta_A, beta_B, delta_A,
// delta_B, then gamma and eta in the order of the alphas.
TEST(States, ToggleSwitchWithSelfActivationsKeepsItsMiddleState) {
  ScratchDir dir;
  clear_test_network();
  for (const char* node : {"A", "B"})
    add_test_node(node, {{"beta", {0.2, 2, 0.2}}, {"delta", {1, 2, 1}}});
  const std::vector<TestParam> inhibition{
      {"alpha", {1, 2, 1}}, {"gamma", {1, 2, 1}}, {"eta", {2, 2, 2}}};
  add_test_link("A", '-', "B", inhibition);
  add_test_link("B", '-', "A", inhibition);
  for (const char* node : {"A", "B"})
    add_test_link(node, '+', node,
                  {{"alpha", {0.25, 2, 4}}, {"gamma", {1, 2, 1}}, {"eta", {4, 2, 4}}});
  number_of_CPUs = 2;
  run_module_and_search(kDefaultStarts);
  const ReferenceModel model{{4, 5},
                             {6, 7},
                             {{0, 1, true, 0, 8, 12},
                              {1, 0, true, 1, 9, 13},
                              {0, 0, false, 2, 10, 14},
                              {1, 1, false, 3, 11, 15}}};
  EXPECT_GE(expect_every_stable_state(model), 4);
  int tristable = 0;
  for (const std::vector<Vector>& states : states_by_row(table_rows().size()))
    tristable += states.size() == 3;
  EXPECT_GE(tristable, 4);
  expect_monostable_sets_stop_after_the_corners(true);

  // The same sets with no state in their rows (as the solver writes a set it
  // gave up on): the starts alone find every stable state, the middle one too.
  std::string zeroed;
  for (const std::string& line : split_lines(read_file("RESULTS/SteadyState.dat")))
    zeroed += line.substr(0, line.find('\t')) + "\t 0 0\n";
  write_file("zeroed.dat", zeroed);
  const RunResult run =
      run_program("module_SSODE/STATES zeroed.dat RESULTS/SteadyState_status.dat 0 1 " +
                  std::to_string(kDefaultStarts));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<Row> rows = table_rows();
  const std::vector<std::string> lines = split_lines(run.out);
  ASSERT_EQ(lines.size(), rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    SCOPED_TRACE(lines[r]);
    const std::string prefix = std::to_string(r) + " S ";
    ASSERT_EQ(lines[r].rfind(prefix, 0), 0u);
    const std::vector<Vector> found = states_of(lines[r].substr(prefix.size()));
    const std::vector<Vector> reference = scipy_reference(model, rows[r].set, "all");
    EXPECT_EQ(found.size(), reference.size());
    for (const Vector& state : reference) {
      bool listed = false;
      for (const Vector& f : found) listed = listed || same(f, state, 1e-6);
      EXPECT_TRUE(listed) << "a stable state missing: " << state[0] << " " << state[1];
    }
  }
}

// A node activating itself and another that represses it: a positive and a
// negative circuit, no split of the nodes into two groups. No set is
// proven to have one state by the corners' trajectories.
TEST(States, WithoutTwoGroupsEveryStartIsFollowed) {
  ScratchDir dir;
  clear_test_network();
  for (const char* node : {"A", "B"})
    add_test_node(node, {{"beta", {0.05, 2, 0.05}}, {"delta", {1, 2, 1}}});
  add_test_link("A", '+', "A", {{"alpha", {1, 4, 16}}, {"gamma", {1, 2, 1}}, {"eta", {4, 2, 4}}});
  add_test_link("A", '+', "B", {{"alpha", {1, 2, 1}}, {"gamma", {1, 2, 1}}, {"eta", {2, 2, 2}}});
  add_test_link("B", '-', "A", {{"alpha", {1, 2, 1}}, {"gamma", {1, 2, 1}}, {"eta", {1, 2, 1}}});
  number_of_CPUs = 1;
  run_module_and_search(kDefaultStarts);
  // Columns alpha_AaA, alpha_AaB, alpha_BiA, beta_A, beta_B, delta_A, delta_B, gamma and eta
  // in the order of the alphas.
  const ReferenceModel model{
      {3, 4}, {5, 6}, {{0, 0, false, 0, 7, 10}, {0, 1, false, 1, 8, 11}, {1, 0, true, 2, 9, 12}}};
  EXPECT_EQ(expect_every_stable_state(model), 2);
  EXPECT_EQ(expect_monostable_sets_stop_after_the_corners(false), 0);
}

// One node activating itself with a high (and a non-integer) Hill exponent,
// and a mutual activation: bistable in part of the screen.
TEST(States, SelfAndMutualActivation) {
  struct Case {
    const char* name;
    void (*build)();
    const ReferenceModel& model;
  };
  const std::vector<Case> cases = {
      {"self-activation, eta 4",
       [] {
         build_self_activation({1, 2, 8}, kFixedFour);
       },
       kSelfActivation},
      {"self-activation, eta 2.5",
       [] {
         build_self_activation({1, 2, 8}, {2.5, 2, 2.5});
       },
       kSelfActivation},
      {"mutual activation",
       [] {
         build_mutual_activation({0.3, 2.5, 5.37});
       },
       kMutualActivation},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    c.build();
    number_of_CPUs = 3;
    run_module_and_search(kDefaultStarts);
    EXPECT_GE(expect_every_stable_state(c.model), 1);
  }
}

// --states 0: no search, no table of states, and the note says why; --states 1: every vertex of
// the box, then rounds of one spread start until one finds nothing new: states the full search
// found too, and on the bistable sets of the toggle both (they sit near two vertices).
TEST(States, OneStartARoundOrNone) {
  ScratchDir dir;
  build_toggle_switch();
  number_of_CPUs = 2;
  run_checked_steady_state_module();
  testing::internal::CaptureStdout();
  const StatesOutcome none = find_every_steady_state(0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(none.complete);
  EXPECT_EQ(none.note,
            "No search for further steady states (--states 0): RESULTS/SteadyState.dat holds the "
            "state reached from zero");
  EXPECT_FALSE(file_exists("RESULTS/SteadyState_states.dat"));
  EXPECT_EQ(read_file("RESULTS/Oscillations.dat"),
            "row\tperiod\tA_min\tA_max\tB_min\tB_max\tnote\n");
  EXPECT_FALSE(file_exists("STATES"));
  EXPECT_FALSE(file_exists("module_SSODE/STATES"));

  const std::size_t rows = table_rows().size();
  EXPECT_EQ(find_every_steady_state(kDefaultStarts).note, "");
  const std::vector<std::vector<Vector>> all = states_by_row(rows);
  find_every_steady_state(1);
  const std::vector<std::vector<Vector>> one = states_by_row(rows);
  int bistable = 0;
  for (std::size_t r = 0; r < rows; ++r) {
    SCOPED_TRACE("row " + std::to_string(r + 1));
    const std::vector<Vector>&from_one = one[r], &from_all = all[r];
    EXPECT_EQ(from_one.size(), from_all.size());
    bistable += from_all.size() == 2;
    for (const Vector& state : from_one) {
      bool listed = false;
      for (const Vector& other : from_all) listed = listed || same(state, other, 1e-6);
      EXPECT_TRUE(listed);
    }
  }
  EXPECT_GT(bistable, 0);
  // the vertices and whole rounds of one start, never more than the cap of rounds
  const std::vector<int> followed = trajectories_followed(1);
  for (int n : followed) EXPECT_TRUE(n <= 2 || (n >= 5 && n <= 4 + kSearchRounds)) << n;
}

// A ring of three repressions: no positive circuit, so no search; the
// period and the range of every node on the limit cycle against SciPy.
TEST(States, RepressionRingPeriodAndAmplitude) {
  ScratchDir dir;
  clear_test_network();
  add_test_node("A", {{"beta", {1, 2, 1}}, {"delta", {0.5, 3, 1.5}}});
  for (const char* node : {"B", "C"})
    add_test_node(node, {{"beta", {1, 2, 1}}, {"delta", {1, 2, 1}}});
  const std::vector<TestParam> link{
      {"alpha", {10, 2, 10}}, {"gamma", {1, 2, 1}}, {"eta", {4, 2, 4}}};
  add_test_link("A", '-', "B", link);
  add_test_link("B", '-', "C", link);
  add_test_link("C", '-', "A", link);
  number_of_CPUs = 2;
  EXPECT_EQ(run_module_and_search(kDefaultStarts), summary_line(0, 2, false));
  EXPECT_FALSE(file_exists("RESULTS/SteadyState_states.dat"));
  // Columns alpha 0-2, beta 3-5, delta 6-8, gamma 9-11, eta 12-14.
  const ReferenceModel ring{
      {3, 4, 5},
      {6, 7, 8},
      {{0, 1, true, 0, 9, 12}, {1, 2, true, 1, 10, 13}, {2, 0, true, 2, 11, 14}}};
  const std::vector<Row> rows = table_rows();
  const std::vector<std::vector<std::string>> lines = tsv_rows(
      "RESULTS/Oscillations.dat", "row\tperiod\tA_min\tA_max\tB_min\tB_max\tC_min\tC_max\tnote");
  ASSERT_EQ(lines.size(), 2u);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    SCOPED_TRACE(lines[k][0]);
    ASSERT_EQ(lines[k].size(), 9u);
    EXPECT_EQ(lines[k][8], "") << "a measured period has no note";
    Vector numbers;
    for (std::size_t f = 0; f < 8; ++f) numbers.push_back(std::stod(lines[k][f]));
    EXPECT_EQ(numbers[0], k + 1);
    const std::vector<Vector> reference = scipy_reference(ring, rows[k].set, "period");
    ASSERT_EQ(reference.size(), 3u);
    EXPECT_NEAR(numbers[1], reference[0][0], 1e-4 * reference[0][0]);
    for (int x = 0; x < 3; ++x) {
      EXPECT_NEAR(numbers[2 + 2 * x], reference[1][x], 1e-3 * reference[1][x]) << "min " << x;
      EXPECT_NEAR(numbers[3 + 2 * x], reference[2][x], 1e-3 * reference[2][x]) << "max " << x;
    }
  }
}

// A network without a circuit cannot oscillate; a row its check called oscillating all the same
// (as a check misled by a slow trajectory would) still has its line in RESULTS/Oscillations.dat,
// which says what the cycle showed: here a trajectory that settles.
TEST(States, AnOscillatingRowOfANetworkWithoutCircuitsHasItsLine) {
  ScratchDir dir;
  clear_test_network();
  add_test_node("A", {{"beta", {1, 2, 1}}, {"delta", {1, 2, 2}}});
  add_test_node("B", {{"beta", {0.1, 2, 0.1}}, {"delta", {1, 2, 1}}});
  add_test_link("A", '+', "B", {{"alpha", {1, 2, 1}}, {"gamma", {1, 2, 1}}, {"eta", {2, 2, 2}}});
  number_of_CPUs = 2;
  run_checked_steady_state_module();
  ASSERT_EQ(status_words(), (std::vector<std::string>{"settled", "settled"}));
  write_file("RESULTS/SteadyState_status.dat",
             "row\tstatus\treason\n1\tsettled\t\n2\toscillation\tnot-settled\n");
  testing::internal::CaptureStdout();
  const StatesOutcome outcome = find_every_steady_state(kDefaultStarts);
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(outcome.complete) << outcome.shortfall;
  EXPECT_EQ(outcome.note,
            "No positive circuit: every condition has at most one steady state, the one in "
            "RESULTS/SteadyState.dat");
  EXPECT_EQ(read_file("RESULTS/Oscillations.dat"),
            "row\tperiod\tA_min\tA_max\tB_min\tB_max\tnote\n2\tnan\tnan\tnan\tnan\tnan\tdamped\n");
  EXPECT_EQ(console,
            "Steady states: 0 conditions with two or more stable states, 1 oscillating (1 without "
            "a measured period) (RESULTS/Oscillations.dat)\n\n");
}

}  // namespace

namespace {

// The rows whose search stopped at its cap, as the processes' answers filed in module_SSODE
// name them: the console's line after the counts, also when a resumed run prints them again.
TEST(States, TheRowsAtTheCapAreNamed) {
  ScratchDir dir;
  build_toggle_switch();
  ASSERT_EQ(run_program("mkdir -p RESULTS module_SSODE && touch module_SSODE/STATES").status, 0);
  write_file("RESULTS/SteadyState_states.dat", "row\tstate\tA\tB\n1\t1\t1\t2\n1\t2\t2\t1\n");
  write_file("RESULTS/Oscillations.dat", "row\tperiod\tA_min\tA_max\tB_min\tB_max\tnote\n");
  write_file("module_SSODE/states_CPU1", "0 C\n0 S 2\t 1 2\t 2 1\n2 S 0\n");
  write_file("module_SSODE/states_CPU2", "1 S 0\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(report_every_steady_state(4).note, "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Steady states: 1 conditions with two or more stable states, 0 oscillating "
            "(RESULTS/SteadyState_states.dat, RESULTS/Oscillations.dat)\n"
            "  -> the search stopped at its cap of 8 rounds of 4 starts, the last still finding "
            "states, in 1 condition (row 1): they may have more stable states; --states K for "
            "more starts a round\n\n");
}

}  // namespace
