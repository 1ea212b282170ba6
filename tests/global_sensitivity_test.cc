// Whole runs of the built Pelmarin whose global sensitivity tables are recomputed from the
// run's own steady-state and sensitivity tables by the definitions in NumPy
// (tests/testdata/global_sensitivity_check.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/binary_test.h"
#include "testing/heatmap_images.h"
#include "testing/helpers.h"
#include "testing/result_tables.h"

namespace {

class GlobalSensitivity : public BinaryTest {
 protected:
  // The check's verdict: its last line, or what disagrees.
  RunResult check(const std::string& arguments) {
    return run_program("/usr/bin/python3 " +
                       shell_quote(std::string(PELMARIN_SOURCE_DIR) +
                                   "/tests/testdata/global_sensitivity_check.py") +
                       " " + arguments);
  }
};

const char* const kGlobalFiles[] = {"GlobalSensitivity.dat", "GlobalSensitivity_pairs.dat",
                                    "GlobalSensitivity_S1.png", "GlobalSensitivity_ST.png"};

// Three varied parameters of three kinds (a basal level, a decay constant, a Hill exponent) on
// ten CPUs: the table is the blocks in the shell's order 1, 10, 2, …, not the enumeration's.
TEST_F(GlobalSensitivity, ThreeVariedParametersAgreeWithNumPy) {
  write_file("screen.inp",
             "{\nA (beta[0.001:2:0.004];delta[1:2:1])\nB (beta[0.001:2:0.001];delta[0.5:2:2])\n"
             "C (beta[0.001:2:0.001];delta[1:2:1])\n}\n[\n"
             "A + B (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\n"
             "B + C (alpha[1:2:1];gamma[1:2:1];eta[1:2:2])\n"
             "C - B (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\n]\nCPUs = 10\n");
  const RunResult run = pelmarin("screen.inp", "E\n");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("  executing SENS module \n  -> done\n\n  executing global sensitivity "
                         "step \n  -> done\n\n* Run principal"),
            std::string::npos)
      << run.out;
  // The rows are out of the enumeration's order.
  const auto varied_values = [](const std::vector<std::string>& paths) {
    std::vector<std::vector<double>> values;
    std::string text;
    for (const std::string& path : paths) text += read_file(path);
    for (const std::string& line : split_lines(text)) {
      const std::vector<std::string> fields = split_fields(line);
      values.push_back({std::stod(fields[3]), std::stod(fields[7]), std::stod(fields[13])});
    }
    return values;
  };
  const auto table = varied_values({"RESULTS/SteadyState.dat"});
  // The enumeration's order: the blocks one after the other.
  std::vector<std::string> blocks;
  for (int k = 1; k <= 10; ++k)
    blocks.push_back("module_SSODE/ParameterBlock_CPU" + std::to_string(k));
  const auto enumeration = varied_values(blocks);
  ASSERT_EQ(table.size(), 18u);
  EXPECT_NE(table, enumeration);
  EXPECT_TRUE(std::is_permutation(table.begin(), table.end(), enumeration.begin()));
  for (const char* file : kGlobalFiles)
    EXPECT_TRUE(file_exists(std::string("RESULTS/") + file)) << file;
  const RunResult numpy = check("A B C -- beta_A=3 delta_B=7 eta_BaC=13");
  EXPECT_EQ(numpy.status, 0) << numpy.out << numpy.err;
  EXPECT_EQ(numpy.out, "checked 18 lines, 0 left out\n") << numpy.err;
  // The heatmaps show the table that NumPy checked.
  EXPECT_EQ(heatmaps_against_table(".", viewer_dir_.path()), "");
}

// A repressilator whose strong repression with Hill exponents 2 and 4 oscillates: those
// conditions have no steady state and are left out, and the run says how many.
TEST_F(GlobalSensitivity, OscillatingConditionsAreLeftOut) {
  write_file("screen.inp",
             "{\nA (beta[1:2:1];delta[1:2:1])\nB (beta[1:2:1];delta[1:2:1])\n"
             "C (beta[1:2:1];delta[1:2:1])\n}\n[\n"
             "A - B (alpha[1:2:1];gamma[0.01:10:0.1];eta[1:2:4])\n"
             "B - C (alpha[1:2:1];gamma[0.01:2:0.01];eta[1:2:4])\n"
             "C - A (alpha[1:2:1];gamma[0.01:2:0.01];eta[1:2:4])\n]\nCPUs = 4\n");
  const RunResult run = pelmarin("screen.inp", "E\n");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::vector<std::string> status = status_words();
  const auto settled = std::count(status.begin(), status.end(), "settled");
  ASSERT_GT(std::count_if(status.begin(), status.end(),
                          [](const std::string& s) { return s.rfind("oscillation", 0) == 0; }),
            0);
  const std::string left_out = std::to_string(54 - settled);
  EXPECT_NE(run.out.find("  executing global sensitivity step \n  -> done\n  -> " + left_out +
                         " of 54 conditions left out of the global indices (no steady state): "
                         "the grid is no longer balanced, the indices are approximate\n\n"),
            std::string::npos)
      << run.out;
  const RunResult numpy = check("A B C -- gamma_AiB=9 eta_AiB=12 eta_BiC=13 eta_CiA=14");
  EXPECT_EQ(numpy.status, 0) << numpy.out << numpy.err;
  EXPECT_EQ(numpy.out, "checked 30 lines, " + left_out + " left out\n") << numpy.err;
}

// A repression ring whose every condition oscillates: no condition has a steady state, so no
// index was measured. The table says nan (as pandas reads it), the console and the page say
// why, and the heatmaps' cells are hatched grey rather than coloured as 0.
TEST_F(GlobalSensitivity, NoConditionWithASteadyStateMeasuresNothing) {
  write_file("screen.inp",
             "{\nA (beta[1:2:1];delta[1:2:1])\nB (beta[1:2:1];delta[1:2:1])\n"
             "C (beta[1:2:1];delta[1:2:1])\n}\n[\n"
             "A - B (alpha[1:2:1];gamma[0.01:2:0.02];eta[4:1.25:6.25])\n"
             "B - C (alpha[1:2:1];gamma[0.01:2:0.01];eta[4:1.25:6.25])\n"
             "C - A (alpha[1:2:1];gamma[0.01:2:0.01];eta[4:1.25:6.25])\n]\nCPUs = 2\n");
  const RunResult run = pelmarin("screen.inp", "E\n");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  // Under the header, a row a condition: row, status, reason; none of them settled.
  const std::vector<std::string> status = split_lines(read_file("RESULTS/SteadyState_status.dat"));
  ASSERT_EQ(status.size(), 55u);
  for (std::size_t row = 1; row < status.size(); ++row) {
    const std::vector<std::string> fields = split_fields(status[row]);
    ASSERT_GE(fields.size(), 2u) << status[row];
    EXPECT_NE(fields[1], "settled") << status[row];
    EXPECT_NE(fields[1], "solved-again") << status[row];
  }
  EXPECT_NE(run.out.find("  executing global sensitivity step \n  -> done\n  -> no condition of "
                         "the 54 has a steady state: every global index is nan, nothing was "
                         "measured\n\n"),
            std::string::npos)
      << run.out;
  const RunResult pandas = run_program(
      "/usr/bin/python3 -c \"import pandas as p\n"
      "t = p.read_csv('RESULTS/GlobalSensitivity.dat', sep='\\t')\n"
      "q = p.read_csv('RESULTS/GlobalSensitivity_pairs.dat', sep='\\t')\n"
      "i = t[['S1', 'ST', 'S1_ln', 'ST_ln']]\n"
      "print(len(t), int(i.isna().sum().sum()), int((t.conditions == 0).sum()), len(q), "
      "int(q[['S2', 'S2_ln']].isna().sum().sum()))\"");
  // 3 nodes × 4 varied parameters, every index of them undefined; 3 × 6 pairs.
  EXPECT_EQ(pandas.out, "12 48 12 18 36\n") << pandas.err;
  // The grey of the hatched cells (grey85) is no colour of the scale.
  const RunResult pixels = run_program(
      "/usr/bin/python3 -c \"from PIL import Image\nfor f in ('ST', 'S1'):\n"
      "  c = Image.open('RESULTS/GlobalSensitivity_' + f + '.png').convert('RGB').getcolors(1 << "
      "20)\n"
      "  print(sum(n for n, rgb in c if rgb == (217, 217, 217)) > 1000)\"");
  EXPECT_EQ(pixels.out, "True\nTrue\n") << pixels.err;
  EXPECT_NE(read_file("RESULTS/report.html")
                .find("No condition of the screen has a steady state: every global index is nan, "
                      "nothing was measured"),
            std::string::npos);
}

TEST_F(GlobalSensitivity, NothingVariedHasNoGlobalFiles) {
  write_file("screen.inp",
             "{\nA (beta[0.5:2:0.5];delta[1:2:1])\nB (beta[0.001:2:0.001];delta[1:2:1])\n}\n[\n"
             "A + B (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\n]\nCPUs = 1\n");
  const RunResult run = pelmarin("screen.inp", "E\n");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("  executing global sensitivity step \n  -> global indices skipped: no "
                         "parameter is varied\n  -> done\n\n"),
            std::string::npos)
      << run.out;
  for (const char* file : kGlobalFiles)
    EXPECT_FALSE(file_exists(std::string("RESULTS/") + file)) << file;
  EXPECT_FALSE(file_exists("module_SENS/runfile_GlobalSensitivity.r"));
}

}  // namespace
