#include "report/results.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "testing/helpers.h"

namespace {

TEST(ReportResults, EachNodesLargestTotalIndicesInTheirOrder) {
  ScratchDir dir;
  run_program("mkdir RESULTS");
  write_file("RESULTS/GlobalSensitivity.dat",
             "node\tparameter\tconditions\tS1\tST\tS1_ln\tST_ln\tmu_star\tmu\tsigma\n"
             "A\tbeta_A\t8\t0.5\t0.6\t0.5\t0.6\t1\t1\t0\n"
             "A\tgamma_AaB\t8\t0.1\t0.75\t0.1\t0.2\t1\t1\t0\n"
             "A\teta_BaC\t8\t0\t0\t0\t0\tnan\tnan\tnan\n"
             "A\tdelta_A\t8\t0.01\t0.02\t0\t0\t1\t1\t0\n"
             "B\tbeta_A\t8\t0\tnan\t0\t0\t1\t1\t0\n"
             "B\tgamma_AaB\t8\t0.9\t1\t0\t0\t1\t1\t0\n");
  const GlobalIndices g = read_global_indices(3);
  ASSERT_TRUE(g.found);
  ASSERT_EQ(g.nodes.size(), 2u);
  EXPECT_EQ(g.nodes[0].node, "A");
  EXPECT_EQ(g.nodes[0].largest,
            (std::vector<std::pair<std::string, std::string>>{
                {"gamma_AaB", "0.75"}, {"beta_A", "0.6"}, {"delta_A", "0.02"}}));
  EXPECT_EQ(g.nodes[1].largest, (std::vector<std::pair<std::string, std::string>>{
                                    {"gamma_AaB", "1"}, {"beta_A", "nan"}}));
  write_file("RESULTS/GlobalSensitivity.dat", "node\tparameter\tS1\n");
  EXPECT_FALSE(read_global_indices(3).found);
}

TEST(ReportResults, MultistabilityCounts) {
  ScratchDir dir;
  EXPECT_FALSE(read_multistability().found);
  run_program("mkdir RESULTS");
  // rows 2 and 5 have a second state; row 3 none; row 9 a third
  write_file("RESULTS/SteadyState_states.dat",
             "row\tstate\tA\tB\n1\t1\t0.5\t0.5\n2\t1\t0.1\t2\n2\t2\t2\t0.1\n4\t1\t1\t1\n"
             "5\t1\t1\t2\n5\t2\t3\t4\n9\t1\t1\t1\n9\t2\t2\t2\n9\t3\t3\t3\n");
  write_file("RESULTS/Oscillations.dat",
             "row\tperiod\tA_min\tA_max\tB_min\tB_max\tnote\n3\t12.5\t0.1\t2\t0.2\t1\t\n"
             "6\tnan\tnan\tnan\tnan\tnan\tdamped\n");
  MultistabilitySummary m = read_multistability();
  EXPECT_TRUE(m.found);
  EXPECT_EQ(m.multistable, 3);
  EXPECT_EQ(m.oscillating, 2);
  EXPECT_EQ(m.unmeasured, 1);
  // no search: no states table
  std::remove("RESULTS/SteadyState_states.dat");
  write_file("RESULTS/Oscillations.dat", "row\tperiod\tA_min\tA_max\tB_min\tB_max\tnote\n");
  m = read_multistability();
  EXPECT_TRUE(m.found);
  EXPECT_EQ(m.multistable, 0);
  EXPECT_EQ(m.oscillating, 0);
}

TEST(ReportResults, StatusesAndTheFirstConditionsWithout) {
  ScratchDir dir;
  EXPECT_FALSE(read_steady_states(2).found);
  run_program("mkdir RESULTS");
  write_file(
      "RESULTS/SteadyState_status.dat",
      "row\tstatus\treason\n1\tsettled\t\n2\toscillation\tnot-settled\n"
      "3\tsolved-again\tresidual\n4\tunstable-point\tunstable\n5\tnot-converged\tnot-settled\n");
  write_file("RESULTS/SteadyState.dat",
             " 1 2 \t  1 1\n 1 4 \t  0 0\n 2 2 \t  1 3\n 2 4 \t  0 0\n 4 4 \t  0 0\n");
  const SteadyStateSummary s = read_steady_states(2);
  EXPECT_EQ(s.statuses, (std::vector<std::pair<std::string, long long>>{{"settled", 1},
                                                                        {"solved-again", 1},
                                                                        {"oscillation", 1},
                                                                        {"unstable-point", 1},
                                                                        {"not-converged", 1},
                                                                        {"unchecked", 0}}));
  EXPECT_EQ(s.without, 3);
  ASSERT_EQ(s.first_without.size(), 2u);
  EXPECT_EQ(s.first_without[0].row, 2);
  EXPECT_EQ(s.first_without[0].status, "oscillation not-settled");
  EXPECT_EQ(s.first_without[0].parameters, (std::vector<std::string>{"1", "4"}));
  EXPECT_EQ(s.first_without[1].row, 4);
  EXPECT_EQ(s.first_without[1].parameters, (std::vector<std::string>{"2", "4"}));
}

}  // namespace
