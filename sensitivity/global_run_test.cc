#include "sensitivity/global_run.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "network/tables.h"
#include "testing/heatmap_images.h"
#include "testing/helpers.h"
#include "testing/network_builder.h"

namespace {

// Two nodes, A -> B; beta_A (column 1) takes 1, 2, 4 and delta_B (column 4) takes 1, 3.
void build_two_varied() {
  clear_test_network();
  const std::vector<double> one{1, 2, 1};
  add_test_node("A", {{"beta", {1, 2, 4}}, {"delta", one}});
  add_test_node("B", {{"beta", one}, {"delta", {1, 3, 3}}});
  add_test_link("A", '+', "B", {{"alpha", one}, {"gamma", one}, {"eta", one}});
  counter_sensitivity_threads = 2;
}

const std::vector<double> kBeta = {1, 2, 4};
const std::vector<double> kDelta = {1, 3};

// Node A = beta_A + 10 delta_B, node B = beta_A · delta_B, as the solver writes the lines,
// the rows in enumeration order.
std::vector<std::string> steady_state_lines() {
  std::vector<std::string> lines;
  for (double beta : kBeta)
    for (double delta : kDelta) {
      char line[200];
      std::snprintf(line, sizeof line, " 1 %.9g 1 1 %.9g 1 1 \t  %.9g %.9g", beta, delta,
                    beta + 10 * delta, beta * delta);
      lines.push_back(line);
    }
  return lines;
}

// The finished tables of the sensitivity module and its directory, as the step finds them.
void write_finished_tables(const std::vector<std::string>& steady_states) {
  run_program("mkdir -p RESULTS module_SENS");
  write_file("RESULTS/SteadyState.dat", join_lines(steady_states));
  write_file("RESULTS/Sensitivity.dat",
             " S[0,1] S[1,1]\t 1\t 0.5 inf\t 1 1 1 1 1 1 1\t 11 1\t 1 2 1 1 1 1 1\t 12 2\n");
}

struct StepRun {
  bool complete;
  std::string out;
};

StepRun run_step() {
  testing::internal::CaptureStdout();
  GlobalSummary summary = compute_global_sensitivity();
  plot_global_sensitivity(summary);
  const bool complete = report_global_sensitivity(summary);
  return {complete, testing::internal::GetCapturedStdout()};
}

double variance(const std::vector<double>& v) {
  double m = 0, s = 0;
  for (double x : v) m += x / static_cast<double>(v.size());
  for (double x : v) s += (x - m) * (x - m);
  return s / static_cast<double>(v.size());
}

TEST(GlobalRun, TablesOfACompleteGrid) {
  ScratchDir scratch;
  build_two_varied();
  write_finished_tables(steady_state_lines());
  const StepRun run = run_step();
  EXPECT_TRUE(run.complete);
  EXPECT_EQ(run.out, "  executing global sensitivity step \n  -> done\n\n");
  const std::vector<std::string> lines = split_lines(read_file("RESULTS/GlobalSensitivity.dat"));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "node\tparameter\tconditions\tS1\tST\tS1_ln\tST_ln\tmu_star\tmu\tsigma");
  // Node A is additive: S1 = ST = the share of each term's variance.
  std::vector<double> ten_delta;
  for (double d : kDelta) ten_delta.push_back(10 * d);
  const double share = variance(kBeta) / (variance(kBeta) + variance(ten_delta));
  const std::vector<std::string> beta_a = split_fields(lines[1]);
  ASSERT_EQ(beta_a.size(), 10u);
  EXPECT_EQ(std::vector<std::string>(beta_a.begin(), beta_a.begin() + 3),
            (std::vector<std::string>{"A", "beta_A", "6"}));
  EXPECT_NEAR(std::stod(beta_a[3]), share, 1e-8);
  EXPECT_NEAR(std::stod(beta_a[4]), share, 1e-8);
  // The one finite sensitivity of A to beta_A; B's only one is infinite.
  EXPECT_EQ(std::vector<std::string>(beta_a.begin() + 7, beta_a.end()),
            (std::vector<std::string>{"0.5", "0.5", "0"}));
  EXPECT_EQ(split_fields(lines[3])[7], "nan");
  EXPECT_EQ(split_fields(lines[2])[1], "delta_B");
  EXPECT_NEAR(std::stod(split_fields(lines[2])[3]), 1 - share, 1e-8);
  // Nine significant digits: 0.0153172867 is 0., a leading zero and nine digits.
  const std::string s1 = split_fields(lines[1])[3];
  EXPECT_EQ(s1.size() - s1.find_first_not_of("0."), 9u) << lines[1];

  const std::vector<std::string> pairs =
      split_lines(read_file("RESULTS/GlobalSensitivity_pairs.dat"));
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[0], "node\tparameter_1\tparameter_2\tS2\tS2_ln");
  const std::vector<std::string> a = split_fields(pairs[1]);
  EXPECT_EQ(std::vector<std::string>(a.begin(), a.begin() + 3),
            (std::vector<std::string>{"A", "beta_A", "delta_B"}));
  EXPECT_NEAR(std::stod(a[3]), 0, 1e-8);
  // Node B is a product: additive in ln, so no interaction there.
  EXPECT_NEAR(std::stod(split_fields(pairs[2])[4]), 0, 1e-8);
  EXPECT_GT(std::stod(split_fields(pairs[2])[3]), 1e-3);

  for (const char* plot : {"RESULTS/GlobalSensitivity_ST.png", "RESULTS/GlobalSensitivity_S1.png"})
    EXPECT_EQ(png_size(plot), std::make_pair(480u, 480u)) << plot;
  // The run starts R with fewer packages and without its compiler; the script run by hand
  // with R's own defaults draws the same bytes.
  ASSERT_EQ(
      run_program(
          "mkdir by_hand && cp RESULTS/GlobalSensitivity_*.png by_hand && cd "
          "module_SENS && env -u R_DEFAULT_PACKAGES -u R_ENABLE_JIT -u R_GC_MEM_GROW R CMD BATCH "
          "--no-save "
          "--no-restore runfile_GlobalSensitivity.r")
          .status,
      0);
  for (const char* plot : {"GlobalSensitivity_ST.png", "GlobalSensitivity_S1.png"})
    EXPECT_EQ(run_program(std::string("cmp by_hand/") + plot + " RESULTS/" + plot).status, 0)
        << plot;
}

// The blocks of the solver processes are joined in the shell's name order, so the rows come
// in any order: every row goes to its cell by its values.
TEST(GlobalRun, RowsInAnyOrderGiveTheSameTables) {
  ScratchDir scratch;
  build_two_varied();
  write_finished_tables(steady_state_lines());
  ASSERT_TRUE(run_step().complete);
  const std::string table = read_file("RESULTS/GlobalSensitivity.dat");
  const std::string pairs = read_file("RESULTS/GlobalSensitivity_pairs.dat");
  std::vector<std::string> lines = steady_state_lines();
  std::mt19937 random(7);
  for (int shuffle = 0; shuffle < 3; ++shuffle) {
    std::shuffle(lines.begin(), lines.end(), random);
    write_finished_tables(lines);
    ASSERT_TRUE(run_step().complete);
    EXPECT_EQ(read_file("RESULTS/GlobalSensitivity.dat"), table);
    EXPECT_EQ(read_file("RESULTS/GlobalSensitivity_pairs.dat"), pairs);
  }
}

TEST(GlobalRun, ConditionsWithoutASteadyStateAreLeftOutAndCounted) {
  ScratchDir scratch;
  build_two_varied();
  std::vector<std::string> lines = steady_state_lines();
  lines[2] = " 1 2 1 1 1 1 1 \t  0 0";  // beta_A 2, delta_B 1: no steady state
  lines.pop_back();                     // beta_A 4, delta_B 3: no row
  write_finished_tables(lines);
  const StepRun run = run_step();
  EXPECT_TRUE(run.complete);
  EXPECT_EQ(run.out,
            "  executing global sensitivity step \n  -> done\n"
            "  -> 2 of 6 conditions left out of the global indices (no steady state): the grid "
            "is no longer balanced, the indices are approximate\n\n");
  EXPECT_EQ(split_fields(split_lines(read_file("RESULTS/GlobalSensitivity.dat"))[1])[2], "4");
}

TEST(GlobalRun, NothingVariedWritesNoGlobalFiles) {
  ScratchDir scratch;
  clear_test_network();
  const std::vector<double> one{1, 2, 1};
  add_test_node("A", {{"beta", one}, {"delta", one}});
  write_finished_tables({" 1 1 \t  1"});
  const StepRun run = run_step();
  EXPECT_TRUE(run.complete);
  EXPECT_EQ(run.out,
            "  executing global sensitivity step \n  -> global indices skipped: no parameter is "
            "varied\n  -> done\n\n");
  EXPECT_EQ(list_dir("RESULTS"), (std::vector<std::string>{"Sensitivity.dat", "SteadyState.dat"}));
}

// What makes the step incomplete, and what it says.
TEST(GlobalRun, FailuresMakeTheStepIncomplete) {
  struct Case {
    std::string name;
    std::string set_up;  // shell commands after the tables are written
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"no steady-state table", "rm RESULTS/SteadyState.dat",
       "RESULTS/SteadyState.dat cannot be opened"},
      {"unreadable steady-state table",
       "rm RESULTS/SteadyState.dat && mkdir RESULTS/SteadyState.dat",
       "RESULTS/SteadyState.dat cannot be read"},
      {"unreadable sensitivity table",
       "rm RESULTS/Sensitivity.dat && mkdir RESULTS/Sensitivity.dat",
       "RESULTS/Sensitivity.dat cannot be read"},
      {"a disk full", "ln -s /dev/full RESULTS/GlobalSensitivity.dat",
       "RESULTS/GlobalSensitivity.dat could not be written (is the disk full?)"},
      {"a row twice", "head -1 RESULTS/SteadyState.dat >> RESULTS/SteadyState.dat",
       "line 7 of RESULTS/SteadyState.dat repeats the condition of an earlier line"},
      {"a value off the grid", "sed -i '3s/ 1 2 1 / 1 2.5 1 /' RESULTS/SteadyState.dat",
       "line 3 of RESULTS/SteadyState.dat: beta_A = 2.5 is none of its screened values"},
      {"a line cut short", "printf ' 1 2 1' >> RESULTS/SteadyState.dat",
       "line 7 of RESULTS/SteadyState.dat is not a row of 7 parameters and 2 steady states"},
      {"no heatmaps", "rm -r module_SENS",
       "R ended with status 2 and did not write RESULTS/GlobalSensitivity_ST.png and "
       "RESULTS/GlobalSensitivity_S1.png"},
      // R stops at the second heatmap, which cannot be opened: the first one is there.
      {"R stopping", "mkdir RESULTS/GlobalSensitivity_S1.png",
       "R ended with status 1 and did not write RESULTS/GlobalSensitivity_S1.png (see "
       "module_SENS/runfile_GlobalSensitivity.r.Rout)"},
  };
  for (const Case& c : cases) {
    ScratchDir scratch;
    build_two_varied();
    write_finished_tables(steady_state_lines());
    ASSERT_EQ(run_program(c.set_up).status, 0) << c.name;
    const StepRun run = run_step();
    EXPECT_FALSE(run.complete) << c.name;
    EXPECT_EQ(
        run.out.rfind("  executing global sensitivity step \n  -> incomplete: " + c.reason, 0), 0u)
        << c.name << ": " << run.out;
  }
}

// Two nodes, three varied parameters: A = beta_A + 10 delta_B is additive (its S1 and ST agree),
// B = beta_A · beta_B · delta_B a product (its ST above its S1), and nothing depends on beta_B
// in A. Each heatmap must show its own column of the table, every node at its row and every
// parameter at its column; the grid is not square, so a transposed picture shows too.
TEST(GlobalRun, EachHeatmapShowsItsColumnOfTheTable) {
  ScratchDir scratch;
  clear_test_network();
  const std::vector<double> one{1, 2, 1};
  add_test_node("A", {{"beta", {1, 2, 4}}, {"delta", one}});
  add_test_node("B", {{"beta", {1, 3, 3}}, {"delta", {1, 2, 2}}});
  add_test_link("A", '+', "B", {{"alpha", one}, {"gamma", one}, {"eta", one}});
  counter_sensitivity_threads = 3;
  std::vector<std::string> lines;
  for (double beta_a : {1.0, 2.0, 4.0})
    for (double beta_b : {1.0, 3.0})
      for (double delta_b : {1.0, 2.0}) {
        char line[200];
        std::snprintf(line, sizeof line, " 1 %.9g %.9g 1 %.9g 1 1 \t  %.9g %.9g", beta_a, beta_b,
                      delta_b, beta_a + 10 * delta_b, beta_a * beta_b * delta_b);
        lines.push_back(line);
      }
  write_finished_tables(lines);
  ASSERT_TRUE(run_step().complete);

  std::string error;
  const IndexTable table = read_index_table("RESULTS/GlobalSensitivity.dat", &error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_EQ(table.nodes, (std::vector<std::string>{"A", "B"}));
  ASSERT_EQ(table.parameters, (std::vector<std::string>{"beta_A", "beta_B", "delta_B"}));
  // The fixture tells the two indices apart: B's interaction lifts its ST well above its S1.
  double widest = 0;
  for (std::size_t n = 0; n < table.nodes.size(); ++n)
    for (std::size_t p = 0; p < table.parameters.size(); ++p)
      widest = std::max(widest, std::fabs(table.cells.at("ST")[n][p] - table.cells.at("S1")[n][p]));
  ASSERT_GT(widest, 0.02);

  const std::string drawn = scratch.path() + "/drawn";
  run_program("mkdir " + shell_quote(drawn));
  EXPECT_EQ(heatmaps_against_table(".", drawn), "");
}

// A full disk as R draws the heatmaps: R's png device leaves them cut short, says "Write Error"
// and ends with status 0. Each heatmap lies on a small file system of its own, filled but a
// page, so that both begin as PNGs and neither is whole.
TEST(GlobalRun, HeatmapsCutShortByAFullDiskLeaveTheStepIncomplete) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  ScratchDir scratch;
  build_two_varied();
  write_finished_tables(steady_state_lines());
  std::vector<std::string> mounted;
  for (const char* plot : {"ST", "S1"}) {
    const std::string fs = scratch.path() + "/fs_" + plot;
    ASSERT_EQ(mkdir(fs.c_str(), 0755), 0);
    ASSERT_EQ(mount("tmpfs", fs.c_str(), "tmpfs", 0, "size=16k"), 0);
    mounted.push_back(fs);
    run_program("dd if=/dev/zero of=" + fs + "/filler bs=4k count=3 2>/dev/null");
    ASSERT_EQ(symlink((fs + "/heatmap.png").c_str(),
                      (std::string("RESULTS/GlobalSensitivity_") + plot + ".png").c_str()),
              0);
  }
  const StepRun run = run_step();
  for (const std::string& fs : mounted) {
    // Cut short, as the check must find it: a PNG's beginning, not its end.
    const std::string bytes = read_file(fs + "/heatmap.png");
    EXPECT_EQ(bytes.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0) << fs;
    EXPECT_EQ(bytes.find("IEND"), std::string::npos) << fs;
    umount2(fs.c_str(), MNT_DETACH);
  }
  EXPECT_FALSE(run.complete);
  EXPECT_EQ(run.out,
            "  executing global sensitivity step \n  -> incomplete: R did not write "
            "RESULTS/GlobalSensitivity_ST.png and RESULTS/GlobalSensitivity_S1.png (see "
            "module_SENS/runfile_GlobalSensitivity.r.Rout)\n\n");
}

// A table that a full disk cuts short is not left where a reader would take it for the
// step's: the step is incomplete and RESULTS holds no global table.
TEST(GlobalRun, ATableTheDiskCutsShortIsNotLeft) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  ScratchDir scratch;
  build_two_varied();
  ASSERT_EQ(mkdir("RESULTS", 0755), 0);
  ASSERT_EQ(mount("tmpfs", "RESULTS", "tmpfs", 0, "size=64k"), 0);
  write_finished_tables(steady_state_lines());
  run_program("dd if=/dev/zero of=RESULTS/filler bs=4k 2>/dev/null");
  const StepRun run = run_step();
  const std::vector<std::string> left = list_dir("RESULTS");
  umount2((scratch.path() + "/RESULTS").c_str(), MNT_DETACH);
  EXPECT_FALSE(run.complete);
  EXPECT_EQ(run.out,
            "  executing global sensitivity step \n  -> incomplete: "
            "RESULTS/GlobalSensitivity.dat could not be written (is the disk full?)\n\n");
  EXPECT_EQ(left, (std::vector<std::string>{"Sensitivity.dat", "SteadyState.dat", "filler"}));
}

TEST(GlobalRun, ValuesInTheCellsUpToTwentyByTwenty) {
  EXPECT_NE(runfile_GlobalSensitivity_text(20, 20).find("with_values <- TRUE\n"),
            std::string::npos);
  EXPECT_NE(runfile_GlobalSensitivity_text(21, 2).find("with_values <- FALSE\n"),
            std::string::npos);
  EXPECT_NE(runfile_GlobalSensitivity_text(2, 21).find("with_values <- FALSE\n"),
            std::string::npos);
}

}  // namespace
