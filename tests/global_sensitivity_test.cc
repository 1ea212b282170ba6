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
