// Every steady state of every condition, against the real g++ with GSL and
// mpirun, checked against NumPy and SciPy (testing/steady_states.py): the
// basin of the rows, the search for all stable states, the oscillations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "network/tables.h"
#include "steadystate/param_blocks.h"
#include "steadystate/rowcheck_run.h"
#include "steadystate/solver_run.h"
#include "steadystate/solver_source.h"
#include "testing/helpers.h"
#include "testing/network_builder.h"
#include "testing/reference_solver.h"
#include "testing/scipy_reference.h"

namespace {

using Vector = std::vector<double>;

// Runs the steady-state module as the pipeline does; its console.
std::string run_module() {
  write_file("resultmap.txt", "column map\n");
  write_runfile_SSODE();
  write_SSODE();
  write_SSODE_parallel_runfile();
  testing::internal::CaptureStdout();
  execute_SSODE();
  cleanup_SSODE();
  EXPECT_TRUE(report_SSODE());
  EXPECT_TRUE(recheck_SSODE(check_steady_states()));
  return testing::internal::GetCapturedStdout();
}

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
    run_module();
    EXPECT_EQ(split_lines(read_file("RESULTS/SteadyState_status.dat")), c.status);
    const std::vector<Row> rows = table_rows();
    ASSERT_EQ(rows.size(), c.status.size());
    for (const Row& row : rows) {
      const std::vector<Vector> zero = scipy_reference(c.model, row.set, "zero");
      ASSERT_EQ(zero.size(), 1u);
      expect_same_state(row.state, zero[0], 1e-6);
    }
  }
}

}  // namespace
