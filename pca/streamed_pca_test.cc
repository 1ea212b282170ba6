// The analysis of tables too large to be held, streamed from their result tables, checked
// against NumPy's SVD of the same tables.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "network/format.h"
#include "network/tables.h"
#include "pca/analysis.h"
#include "pca/extract.h"
#include "pca/streamed_table.h"
#include "testing/helpers.h"
#include "testing/network_builder.h"

namespace {

std::vector<std::string> plot_files() {
  return {"biplot.png", "histogram.png", "loadings-hc.png", "loadings.png", "scores.png"};
}

// Result tables of the example network over `rows` conditions: steady states of decay
// constants from 0.1 to 20 and Hill exponents of 1.5, one node near 1,000 and varying in its
// fourth digit, so that a centre taken carelessly would cost digits; every 13th condition
// without a steady state, every 29th sensitivity row infinite or undefined.
void write_result_tables(int rows) {
  run_program("mkdir -p RESULTS");
  std::mt19937 random(5);
  std::uniform_real_distribution<double> decay(0.1, 20), noise(-1, 1);
  std::string steady, sensitivity;
  const std::string params = " 1 1 1 0.001 0.001 0.001 1 1 1 0.1 1 1 1 1 1";
  for (int r = 0; r < rows; ++r) {
    const double d = decay(random), e = noise(random);
    const double a = 1 / d, b = std::pow(a, 1.5) / (1 + std::pow(a, 1.5)) + 0.05 * e,
                 c = 1000 + 0.3 * a - 0.2 * b + 0.01 * noise(random);
    steady += params + " \t  " +
              (r % 13 == 7 ? std::string("0 0 0")
                           : format_double(a) + " " + format_double(b) + " " + format_double(c)) +
              "\n";
    const std::string s0 = r % 29 == 3 ? "inf" : r % 29 == 17 ? "-nan" : format_double(-1 + e);
    sensitivity += " S[0,1] S[1,1] S[2,1]\t 1\t " + s0 + " " + format_double(a * e - 0.5) + " " +
                   format_double(0.25 * d + noise(random)) + "\t" + params + "\t 1 1 1\t" + params +
                   "\t 1 1 1\n";
  }
  write_file("RESULTS/SteadyState.dat", steady);
  write_file("RESULTS/Sensitivity.dat", sensitivity);
}

// Appends to a copy of the analysis script of `table` the lines that print what it computed,
// at full precision, and runs it where the module ran it.
std::string computed_by_the_script(const std::string& table) {
  const std::string at = "module_PCA/PCA_" + table;
  std::string script = read_file(at + "/runfile_PCA.r");
  // Every point the scores plot draws, noted as it is drawn.
  replace_once(script, "rows_why <- \"\"\n",
               "drawing <- 0\n"
               "drawn_scores <- NULL\n"
               "draw_one_per_pixel_as_is <- draw_one_per_pixel\n"
               "draw_one_per_pixel <- function (prc, frames, k) {\n"
               "  drawing <<- k\n"
               "  draw_one_per_pixel_as_is (prc, frames, k)\n"
               "  drawing <<- 0\n"
               "}\n"
               "points <- function (x, y, ...) {\n"
               "  if (drawing == 1) drawn_scores <<- rbind (drawn_scores, cbind (x, y))\n"
               "  graphics::points (x, y, ...)\n"
               "}\n"
               "rows_why <- \"\"\n");
  script +=
      "cat (\"sdev\", format (data.prc$sdev, digits=17), \"\\n\", file=\"numbers.txt\")\n"
      "cat (\"center\", format (data.prc$center, digits=17), \"\\n\", file=\"numbers.txt\", "
      "append=TRUE)\n"
      "cat (\"rotation\", format (data.prc$rotation, digits=17), \"\\n\", file=\"numbers.txt\", "
      "append=TRUE)\n"
      "write.table (format (drawn_scores, digits=17), \"drawn_scores.txt\", "
      "row.names=FALSE, col.names=FALSE, quote=FALSE)\n"
      "write.table (format (frames$ends_rows, digits=17), \"drawn_ends.txt\", row.names=FALSE, "
      "col.names=FALSE, quote=FALSE)\n";
  write_file(at + "/check.r", script);
  const RunResult run = run_program("cd " + at + " && R --no-save --no-restore -q -f check.r");
  EXPECT_EQ(run.status, 0) << run.err;
  return at;
}

// NumPy's SVD of the table the script streamed, read from the result table as the extraction's
// script picks its rows and columns; the signs fixed as documented (a component's largest
// loading positive). Checks the standard deviations, the centre and the loadings against the
// script's, every drawn point against a row of NumPy's scores, and the extremes.
const char kNumPyCheck[] = R"PY(
import sys
import numpy as np
table, first, steady, at = sys.argv[1], int(sys.argv[2]), sys.argv[3] == "1", sys.argv[4]
rows = []
for line in open(table):
    fields = line.split()[first - 1:first + 2]
    if steady:
        if len(fields) == 3 and all(float(f) == 0 for f in fields):
            continue
    elif any("inf" in f or "nan" in f for f in fields):
        continue
    rows.append([float(f) for f in fields])
x = np.array(rows)
n = len(x)
centre = x.mean(axis=0)
u, s, vt = np.linalg.svd(x - centre, full_matrices=False)
v = vt.T
for k in range(v.shape[1]):
    if v[np.argmax(np.abs(v[:, k])), k] < 0:
        v[:, k] = -v[:, k]
sdev = s / np.sqrt(n - 1)
scores = (x - centre) @ v[:, :2]
got = {}
for line in open(at + "/numbers.txt"):
    words = line.split()
    got[words[0]] = np.array([float(w) for w in words[1:]])
assert np.allclose(got["sdev"], sdev, rtol=1e-9, atol=0), (got["sdev"], sdev)
assert np.allclose(got["center"], centre, rtol=1e-12, atol=0), (got["center"], centre)
rotation = got["rotation"].reshape(3, 3, order="F")
assert np.allclose(rotation, v, rtol=0, atol=1e-9), (rotation, v)
drawn = np.loadtxt(at + "/drawn_scores.txt")
scale = np.max(np.abs(scores))
order = np.argsort(scores[:, 0])
first_sorted = scores[order, 0]
for point in drawn:
    lo = np.searchsorted(first_sorted, point[0] - 1e-9 * scale)
    hi = np.searchsorted(first_sorted, point[0] + 1e-9 * scale)
    near = scores[order[lo:hi]]
    assert len(near) and np.min(np.abs(near[:, 1] - point[1])) < 1e-9 * scale, point
ends = np.loadtxt(at + "/drawn_ends.txt", ndmin=2)
biplot_rows = scores / (sdev[:2] * np.sqrt(n))
expected_ends = biplot_rows[list(dict.fromkeys([np.argmin(scores[:, 0]), np.argmax(scores[:, 0]),
                                                np.argmin(scores[:, 1]), np.argmax(scores[:, 1])]))]
assert np.allclose(ends, expected_ends, rtol=1e-9, atol=1e-12), (ends, expected_ends)
print(n, len(drawn))
)PY";

// A component's sign is a choice: the streamed analysis makes its own, prcomp that of its SVD.
// Given prcomp's signs, the streamed script of `table` draws every plot but the variances
// (which say how they were computed) byte for byte as the script that reads the table whole,
// whose PCA.dat is in `whole`.
void expect_the_plots_of_the_whole_table(const std::string& table, const std::string& whole) {
  SCOPED_TRACE(table);
  std::string script = read_file("module_PCA/PCA_" + table + "/runfile_PCA.r");
  replace_once(script, "  data.prc <- streamed_prcomp ()\n",
               "  data.prc <- streamed_prcomp ()\n"
               "  whole <- prcomp (read.table (\"" +
                   whole +
                   "/PCA.dat\", header=TRUE, row.names=1))\n"
                   "  data.prc$rotation <- t (t (data.prc$rotation) * sign (colSums "
                   "(whole$rotation * data.prc$rotation)))\n");
  const std::string at = "flipped/PCA_" + table;
  ASSERT_EQ(run_program("mkdir -p " + at).status, 0);
  write_file(at + "/runfile_PCA.r", script);
  ASSERT_EQ(run_program("cd " + at +
                        " && R_DEFAULT_PACKAGES=utils,grDevices,graphics,stats "
                        "R_ENABLE_JIT=0 R CMD BATCH --no-save --no-restore runfile_PCA.r")
                .status,
            0)
      << read_file(at + "/runfile_PCA.r.Rout");
  for (const std::string& png : plot_files()) {
    if (png == "histogram.png") continue;
    EXPECT_EQ(
        run_program("cmp " + at + "/" + png + " whole/RESULTS/PCA_" + table + "/" + png).status, 0)
        << png;
  }
}

// Tables beyond the line count R reads whole (lowered here from 500,000 to 100,000 lines) are
// not extracted: R streams their rows from the result tables, both analyses at once, draws all
// five plots of each, leaves no PCA.dat, and computes what NumPy computes of the same rows.
TEST(StreamedPCA, ALargeTableIsStreamedAndAgreesWithNumPy) {
  ScratchDir dir;
  build_example_network();
  number_of_CPUs = 4;
  write_result_tables(300000);
  // The same tables read whole, in whole/.
  ASSERT_EQ(run_program("mkdir -p whole/RESULTS && ln -s ../../RESULTS/SteadyState.dat "
                        "../../RESULTS/Sensitivity.dat whole/RESULTS/")
                .status,
            0);
  ASSERT_EQ(chdir("whole"), 0);
  extract_PCA_data();
  write_runfile_PCA();
  testing::internal::CaptureStdout();
  execute_PCA();
  cleanup_PCA();
  EXPECT_TRUE(report_PCA());
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(chdir(".."), 0);

  set_most_rows_read_whole(100000);
  extract_PCA_data();
  EXPECT_FALSE(file_exists("PCA_SteadyState.dat"));
  EXPECT_FALSE(file_exists("PCA_Sensitivity.dat"));
  write_runfile_PCA();
  set_most_rows_read_whole(kMostRowsReadWhole);
  number_of_CPUs = 1;
  for (const char* name : {"PCA_SteadyState", "PCA_Sensitivity"})
    EXPECT_EQ(list_dir(std::string("module_PCA/") + name),
              (std::vector<std::string>{"run_PCA.sh", "runfile_PCA.r"}));
  testing::internal::CaptureStdout();
  execute_PCA();
  cleanup_PCA();
  EXPECT_TRUE(report_PCA());
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "* Run principal component analysis (PCA) *\n  executing PCA module \n  -> done\n\n");
  write_file("check.py", kNumPyCheck);
  for (const std::string table : {"SteadyState", "Sensitivity"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(list_dir("RESULTS/PCA_" + table), plot_files());
    const std::string transcript = read_file("module_PCA/PCA_" + table + "/runfile_PCA.r.Rout");
    EXPECT_NE(transcript.find("> proc.time()"), std::string::npos) << transcript;
    const std::string at = computed_by_the_script(table);
    const bool steady = table == "SteadyState";
    const RunResult numpy = run_program("/usr/bin/python3 check.py RESULTS/" + table + ".dat " +
                                        (steady ? "16 1 " : "5 0 ") + at);
    EXPECT_EQ(numpy.status, 0) << numpy.err;
    // Of 300,000 rows the plots draw a few in a hundred: one a pixel and those at a pixel's edge.
    std::istringstream counts(numpy.out);
    long rows = 0, drawn = 0;
    counts >> rows >> drawn;
    EXPECT_EQ(rows, steady ? 300000 - 300000 / 13 - (300000 % 13 > 7 ? 1 : 0)
                           : 300000 - 2 * (300000 / 29) - (300000 % 29 > 17 ? 2 : 300000 % 29 > 3));
    EXPECT_GT(drawn, 1000);
    EXPECT_LT(drawn, rows / 5);
    expect_the_plots_of_the_whole_table(table, dir.path() + "/whole/module_PCA/PCA_" + table);
  }
}

// A streamed table that is gone when R reads it leaves the module incomplete, and R's
// transcript says why.
TEST(StreamedPCA, AResultTableGoneBeforeRReadsItIsSaid) {
  ScratchDir dir;
  build_example_network();
  set_most_rows_read_whole(0);
  write_result_tables(50);
  extract_PCA_data();
  write_runfile_PCA();
  set_most_rows_read_whole(kMostRowsReadWhole);
  ASSERT_EQ(run_program("rm RESULTS/Sensitivity.dat").status, 0);
  testing::internal::CaptureStdout();
  execute_PCA();
  cleanup_PCA();
  EXPECT_FALSE(report_PCA());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("  -> incomplete: the analysis of Sensitivity ended with status 1 and did "
                     "not write histogram.png"),
            std::string::npos)
      << out;
  EXPECT_EQ(list_dir("RESULTS/PCA_SteadyState"), plot_files());
  const std::string transcript = read_file("module_PCA/PCA_Sensitivity/runfile_PCA.r.Rout");
  EXPECT_NE(transcript.find("pelmarin_pca_rows: could not read ../../RESULTS/Sensitivity.dat (No "
                            "such file or directory)"),
            std::string::npos)
      << transcript;
  EXPECT_NE(transcript.find("the rows of the table could not be read: pelmarin_pca_rows ended "
                            "with status 2"),
            std::string::npos)
      << transcript;
}

}  // namespace
