/*
 * Checks the readers of the result files against small tables written by hand. The readers take
 * fixed relative paths, so each test declares its ScratchDir before it reads or writes. Several
 * tests first call a reader with no file there, then make RESULTS, write the tables and compare
 * the answer field by field. Some tests later remove or replace a table and read again, so the
 * order of their steps matters.
 */
#include "report/results.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "network/format.h"
#include "testing/helpers.h"

namespace {

// The ranking goes by ST: for node A both S1 and ST_ln would put beta_A first, while ST puts
// gamma_AaB (0.75) before beta_A (0.6). The limit of 3 leaves out the fourth parameter, whose ST
// is 0.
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
  EXPECT_EQ(g.conditions, 8);
  // An ST of nan ranks after every number but stays listed, although B's nan line comes first in
  // the file.
  EXPECT_EQ(g.nodes[1].largest, (std::vector<std::pair<std::string, std::string>>{
                                    {"gamma_AaB", "1"}, {"beta_A", "nan"}}));
  // The file exists here, but a header without ST and without rows counts as not found.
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
  // Row 6 has no measured period: it counts among the oscillating rows and again as unmeasured.
  write_file("RESULTS/Oscillations.dat",
             "row\tperiod\tA_min\tA_max\tB_min\tB_max\tnote\n3\t12.5\t0.1\t2\t0.2\t1\t\n"
             "6\tnan\tnan\tnan\tnan\tnan\tdamped\n");
  MultistabilitySummary m = read_multistability();
  EXPECT_TRUE(m.found);
  // Counts rows, not extra states: rows 2, 5 and 9 give 3, although row 9 has two states beyond
  // its first.
  EXPECT_EQ(m.multistable, 3);
  EXPECT_EQ(m.oscillating, 2);
  EXPECT_EQ(m.unmeasured, 1);
  // no search: no states table
  std::remove("RESULTS/SteadyState_states.dat");
  // A header alone is a found table with no oscillating rows, so `found` stays true without the
  // states table.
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
  // These lines carry no row number, so a condition's row is its place in the file: row 2 is the
  // line with parameters 1 and 4.
  write_file("RESULTS/SteadyState.dat",
             " 1 2 \t  1 1\n 1 4 \t  0 0\n 2 2 \t  1 3\n 2 4 \t  0 0\n 4 4 \t  0 0\n");
  const SteadyStateSummary s = read_steady_states(2);
  // The order is the reader's own, not that of the file, where oscillation comes before
  // solved-again. A status that no row has is still listed, as unchecked is with 0.
  EXPECT_EQ(s.statuses, (std::vector<std::pair<std::string, long long>>{{"settled", 1},
                                                                        {"solved-again", 1},
                                                                        {"oscillation", 1},
                                                                        {"unstable-point", 1},
                                                                        {"not-converged", 1},
                                                                        {"unchecked", 0}}));
  // Rows 2, 4 and 5 count; solved-again does not. The count covers the whole table, while the list
  // below stops at the two asked for.
  EXPECT_EQ(s.without, 3);
  ASSERT_EQ(s.first_without.size(), 2u);
  EXPECT_EQ(s.first_without[0].row, 2);
  // The reason follows the status after a space.
  EXPECT_EQ(s.first_without[0].status, "oscillation not-settled");
  EXPECT_EQ(s.first_without[0].parameters, (std::vector<std::string>{"1", "4"}));
  EXPECT_EQ(s.first_without[1].row, 4);
  EXPECT_EQ(s.first_without[1].parameters, (std::vector<std::string>{"2", "4"}));
}

// Of 5 finite values of two parameters and two nodes, the largest |S| of each node and
// parameter once, largest first; its line's two conditions with it.
TEST(ReportResults, TheLargestSensitivityOfEachNodeAndParameter) {
  ScratchDir dir;
  EXPECT_FALSE(read_largest_sensitivity_of_each_pair(20).found);
  run_program("mkdir RESULTS");
  // Each line holds the labels, the largest value, one S per node, then parameters and steady
  // states of the start and of the end. Node 0 with parameter 3 has 2 and -3, so -3 is kept; node
  // 1 with parameter 3 has -0.5 and inf, so -0.5 is kept; node 1 with parameter 12 has just nan
  // and gets no entry.
  write_file("RESULTS/Sensitivity.dat",
             " S[0,3] S[1,3]\t 2\t 2 -0.5\t 1 2\t 1 1\t 1 4\t 2 2\n"
             " S[0,3] S[1,3]\t 3\t -3 inf\t 1 4\t 2 2\t 1 8\t 4 4\n"
             " S[0,12] S[1,12]\t 9\t 0.25 nan\t 2 2\t 1 1\t 4 2\t 9 9\n");
  LocalSummary l = read_largest_sensitivity_of_each_pair(20);
  EXPECT_TRUE(l.found);
  // The counts take in every value, also those a larger one of the same pair displaces: 2, -0.5,
  // -3 and 0.25 are finite, inf and nan are not.
  EXPECT_EQ(l.finite, 4);
  EXPECT_EQ(l.not_finite, 2);
  ASSERT_EQ(l.largest.size(), 3u);
  EXPECT_EQ(l.largest[0].text, "-3");
  EXPECT_EQ(l.largest[0].node, 0u);
  EXPECT_EQ(l.largest[0].parameter, 3u);
  EXPECT_EQ(l.largest[0].start, (std::vector<std::string>{"1", "4"}));
  EXPECT_EQ(l.largest[0].end, (std::vector<std::string>{"1", "8"}));
  EXPECT_EQ(l.largest[1].text, "-0.5");
  EXPECT_EQ(l.largest[1].node, 1u);
  EXPECT_EQ(l.largest[2].text, "0.25");
  // The number comes from the label S[0,12]; the line itself holds values of just two parameters.
  EXPECT_EQ(l.largest[2].parameter, 12u);
  EXPECT_EQ(read_largest_sensitivity_of_each_pair(1).largest.size(), 1u);
}

// The rows with their status and count of stable states (the lines of each row in the states
// table); a line that is no whole row is passed over.
TEST(ReportResults, EveryConditionWithWhatTheOtherTablesSay) {
  ScratchDir dir;
  EXPECT_FALSE(for_each_condition({0}, 1, [](const ScreenedRow&) {}));
  run_program("mkdir RESULTS");
  // The second line has two parameters before its two states, so the column 2 asked for below is
  // not there and the line is passed over. It still uses up its number: the line after it is row
  // 3.
  write_file("RESULTS/SteadyState.dat", " 1 2 3 \t  0.5 6\n 1 4 \t  0 0\n 2 8 9 \t  7 8\n");
  write_file(
      "RESULTS/SteadyState_status.dat",
      "row\tstatus\treason\n1\tsettled\t\n2\toscillation\tblow-up\n3\tsolved-again\tbasin\n");
  write_file("RESULTS/SteadyState_states.dat",
             "row\tstate\tA\tB\n1\t1\t0.5\t6\n1\t2\t9\t9\n3\t1\t7\t8\n");
  std::vector<std::string> seen;
  // Columns {2, 0} give the values in that order, so row 1 with parameters 1 2 3 shows "3 1". The
  // status comes without its reason, unlike in read_steady_states.
  EXPECT_TRUE(for_each_condition({2, 0}, 2, [&](const ScreenedRow& r) {
    seen.push_back(std::to_string(r.row) + " " + format_double(r.values[0]) + " " +
                   format_double(r.values[1]) + " " + format_double(r.states[1]) + " " + r.status +
                   " " + std::to_string(r.stable_states));
  }));
  EXPECT_EQ(seen, (std::vector<std::string>{"1 3 1 6 settled 2", "3 9 2 8 solved-again 1"}));
  // No search was made: no count.
  std::remove("RESULTS/SteadyState_states.dat");
  std::vector<int> counts;
  // With column 0 alone the short line is whole too, hence three calls instead of two.
  for_each_condition({0}, 2, [&](const ScreenedRow& r) { counts.push_back(r.stable_states); });
  EXPECT_EQ(counts, (std::vector<int>{-1, -1, -1}));
}

TEST(ReportResults, PeriodsAndThePairOfTheLargestS2) {
  ScratchDir dir;
  EXPECT_FALSE(read_oscillation_periods().found);
  EXPECT_FALSE(read_largest_pair().found);
  run_program("mkdir RESULTS");
  // The empty line at the end must not become a row, while the row with a nan period must stay.
  write_file("RESULTS/Oscillations.dat",
             "row\tperiod\tA_min\tA_max\tnote\n12\t3.5\t0\t1\t\n40\tnan\tnan\tnan\tnot "
             "measured\n\n");
  const OscillationPeriods p = read_oscillation_periods();
  ASSERT_EQ(p.rows.size(), 2u);
  EXPECT_EQ(p.rows[0], (std::pair<long long, double>{12, 3.5}));
  EXPECT_EQ(p.rows[1].first, 40);
  EXPECT_TRUE(std::isnan(p.rows[1].second));
  // The nan line must not win or block the search. The largest S2 is sought over both nodes, so
  // B's 0.25 beats A's 0.2.
  write_file("RESULTS/GlobalSensitivity_pairs.dat",
             "node\tparameter_1\tparameter_2\tS2\tS2_ln\nA\tx\ty\tnan\t1\nA\tx\tz\t0.2\t0\n"
             "B\ty\tz\t0.25\t0\nB\tx\tz\t0.1\t0\n");
  const LargestPair pair = read_largest_pair();
  EXPECT_TRUE(pair.found);
  EXPECT_EQ(pair.node + " " + pair.first + " " + pair.second + " " + pair.s2, "B y z 0.25");
  // A table whose every S2 is nan has no largest pair, so `found` is false although the file
  // exists.
  write_file("RESULTS/GlobalSensitivity_pairs.dat",
             "node\tparameter_1\tparameter_2\tS2\tS2_ln\nA\tx\ty\tnan\t1\n");
  EXPECT_FALSE(read_largest_pair().found);
}

// R prints the standard deviations over as many lines as they take; a table R did not analyse
// has none.
TEST(ReportResults, TheVarianceOfEachPrincipalComponent) {
  ScratchDir dir;
  EXPECT_TRUE(read_pca_variance_shares("SteadyState").empty());
  run_program("mkdir -p module_PCA/PCA_SteadyState module_PCA/PCA_Sensitivity");
  // The deviations 3, 4 and 0 run over two lines, whose [1] and [3] are R's index marks and not
  // values. Their squares 9, 16 and 0 sum to 25, which gives 0.36, 0.64 and 0. The 7s under the
  // rotation heading must stay out.
  write_file("module_PCA/PCA_SteadyState/runfile_PCA.r.Rout",
             "> print (data.prc)\nStandard deviations (1, .., p=3):\n[1] 3 4\n[3] 0\n\n"
             "Rotation (n x k) = (3 x 3):\n[1] 7 7\n");
  EXPECT_EQ(read_pca_variance_shares("SteadyState"), (std::vector<double>{0.36, 0.64, 0}));
  // A transcript that exists but holds no deviations gives the same empty answer as a missing one.
  write_file("module_PCA/PCA_Sensitivity/runfile_PCA.r.Rout",
             "Error in prcomp: a PCA needs two rows or more\n");
  EXPECT_TRUE(read_pca_variance_shares("Sensitivity").empty());
}

}  // namespace
