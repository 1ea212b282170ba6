// The analysis stage was made faster (one extraction pass a table, typed reads, no saved R
// workspace, each plot guarded against degenerate data): every table and plot it files must stay
// what the earlier extraction and script made of the same results, byte for byte. The earlier
// texts are kept under tests/testdata/*.before*; both run on the tables of real screens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/binary_test.h"
#include "testing/example_texts.h"
#include "testing/helpers.h"

namespace {

// The three-node ring of inhibitions: 2,000 conditions of which some oscillate (rows of zeros,
// infinite and undefined sensitivities among the lines), both tables beyond 1,000 rows, each
// read by R in three parts at once (six CPUs).
const char kRingOfInhibitions[] =
    "{\n"
    "A (beta[1:4:256];delta[1:2:1])\n"
    "B (beta[1:4:256];delta[1:2:1])\n"
    "C (beta[1:4:256];delta[1:2:1])\n"
    "}\n[\n"
    "A - B (alpha[1:2:1];gamma[1:2:1];eta[1:2:8])\n"
    "B - C (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\n"
    "C - A (alpha[1:2:1];gamma[1:2:1];eta[1:2:8])\n"
    "]\nCPUs = 6\n";

class AnalysisBeforeAfter : public BinaryTest {
 protected:
  // Runs the earlier extraction and, for each table, the earlier script in `dir`, from the result
  // tables of the run in the working directory; then compares with what the run filed.
  void expect_same_as_before(const std::string& dir) {
    const std::string source = PELMARIN_SOURCE_DIR;
    ASSERT_EQ(run_program("mkdir -p " + dir +
                          "/RESULTS && cp RESULTS/SteadyState.dat "
                          "RESULTS/Sensitivity.dat " +
                          dir + "/RESULTS && cd " + dir + " && sh " + source +
                          "/tests/testdata/extract_PCA_data.before.sh")
                  .status,
              0);
    for (const std::string table : {"SteadyState", "Sensitivity"}) {
      SCOPED_TRACE(table);
      const std::string analysis = dir + "/PCA_" + table;
      const std::string data = dir + "/PCA_" + table + ".dat";
      const std::size_t rows = split_lines(read_file(data)).size() - 1;
      EXPECT_GT(rows, 1u);
      const std::string script =
          std::string("tests/testdata/runfile_PCA.r.") + (rows > 1000 ? "points.before" : "before");
      ASSERT_EQ(run_program("mkdir " + analysis + " && cp " + data + " " + analysis +
                            "/PCA.dat && cp " + source + "/" + script + " " + analysis +
                            "/runfile_PCA.r && cd " + analysis + " && R CMD BATCH runfile_PCA.r")
                    .status,
                0);
      EXPECT_EQ(run_program("cmp " + data + " module_PCA/PCA_" + table + "/PCA.dat").status, 0);
      const std::vector<std::string> plots = {"biplot.png", "histogram.png", "loadings-hc.png",
                                              "loadings.png", "scores.png"};
      EXPECT_EQ(list_dir("RESULTS/PCA_" + table), plots);
      for (const std::string& plot : plots) {
        const RunResult same =
            run_program("cmp " + analysis + "/" + plot + " RESULTS/PCA_" + table + "/" + plot);
        EXPECT_EQ(same.status, 0) << plot << same.out;
      }
      // The earlier launch saved R's workspace, the present one does not.
      EXPECT_TRUE(file_exists(analysis + "/.RData"));
      EXPECT_FALSE(file_exists("module_PCA/PCA_" + table + "/.RData"));
    }
  }
};

TEST_F(AnalysisBeforeAfter, TheExampleScreensPlotsWithTheirRowNames) {
  write_file("in.inp", example_input("0.001:2:0.1", 1));
  const RunResult run = pelmarin("in.inp", "E\n");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  expect_same_as_before("before");
}

TEST_F(AnalysisBeforeAfter, AScreenWithOscillationsAndInfiniteSensitivitiesPlotsPoints) {
  write_file("in.inp", kRingOfInhibitions);
  const RunResult run = pelmarin("in.inp", "E\n");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::string status = read_file("RESULTS/SteadyState_status.dat");
  EXPECT_NE(status.find("oscillation"), std::string::npos);
  const std::string sensitivity = read_file("RESULTS/Sensitivity.dat");
  EXPECT_NE(sensitivity.find("inf"), std::string::npos);
  EXPECT_NE(sensitivity.find("nan"), std::string::npos);
  expect_same_as_before("before");
}

}  // namespace
