#include "pca/extract_rows.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "pca/extract.h"
#include "testing/helpers.h"
#include "testing/network_builder.h"
#include "testing/small_filesystem.h"

namespace {

// Lines of a sensitivity table of the example network (fields 5 to 7 are the sensitivities)
// as SENS writes them and as a user's edited table may hold them.
const std::vector<std::string> kAwkwardLines = {
    "beta_A\tA\t0.5\t0.1\t0.25\t-0.5\t1e-07\n",      // kept
    "beta_A\tA\t0.5\tinf\t0.25\t-0.5\t1\n",          // inf outside the columns: kept
    "beta_A\tA\t0.5\t0.1\tinf\t-0.5\t1\n",           // dropped
    "beta_A\tA\t0.5\t0.1\t0.25\t-nan\t1\n",          // dropped
    "beta_A\tA\t0.5\t0.1\t0.25\t-0.5\t-infinity\n",  // dropped
    "nan_B  A 1 2 3 4 5 6 7\n",                      // nan in a label: kept
    "   \t lead and trail  \t 1 2 \t 3 4\t \n",      // blanks around, tabs between
    "short 1 2 3 4\n",                               // fields 6 and 7 missing
    "\n",                                            // no field at all
    "a b c d 0.000 -0 3e+10 extra fields\n",
    "a b c d e\rf g h\r\n",  // a carriage return is no blank
};

// The script's own awk and Pelmarin's pass on the same table: the same bytes.
void expect_same_as_awk(const std::string& table, unsigned threads) {
  write_file("RESULTS/Sensitivity.dat", table);
  write_file("PCA_Sensitivity.dat", " A B C\n");
  ASSERT_EQ(run_program("sh -c " + shell_quote(extract_PCA_data_sens_text())).status, 0);
  const std::string by_awk = read_file("PCA_Sensitivity.dat");
  write_file("PCA_Sensitivity.dat", " A B C\n");
  std::string fault;
  const long long lines = append_numbered_columns("RESULTS/Sensitivity.dat", "PCA_Sensitivity.dat",
                                                  5, 3, threads, &fault);
  EXPECT_EQ(fault, "");
  const std::string ours = read_file("PCA_Sensitivity.dat");
  EXPECT_EQ(lines, static_cast<long long>(split_lines(ours).size()) - 1);
  EXPECT_TRUE(ours == by_awk) << "threads " << threads << ", " << ours.size() << " bytes against "
                              << by_awk.size();
}

TEST(NumberedColumns, TheSameBytesAsTheScriptsAwk) {
  ScratchDir dir;
  build_example_network();
  run_program("mkdir RESULTS");
  std::string awkward;
  for (const std::string& line : kAwkwardLines) awkward += line;
  // Tables of one part and, at 3 MB, of several, each part cut inside a run of any lines.
  std::mt19937 random(7);
  std::string large;
  while (large.size() < (3u << 20)) large += kAwkwardLines[random() % kAwkwardLines.size()];
  const std::vector<std::string> tables = {"", awkward, awkward + "last line without its end 1 2 3",
                                           large, large + "a b c d 1 2 3 no end"};
  for (const std::string& table : tables)
    for (unsigned threads : {1u, 3u, 8u}) {
      SCOPED_TRACE(std::to_string(table.size()) + " bytes");
      expect_same_as_awk(table, threads);
    }
}

TEST(NumberedColumns, SaysWhatItCouldNotDo) {
  ScratchDir dir;
  std::string fault;
  EXPECT_EQ(append_numbered_columns("missing.dat", "out.dat", 5, 3, 2, &fault), -1);
  EXPECT_EQ(fault, "could not read missing.dat (No such file or directory)");
  EXPECT_FALSE(file_exists("out.dat"));
}

// A full disk while the sensitivity table is extracted is said by the PCA's check.
TEST(NumberedColumns, AFullDiskIsSaid) {
  ScratchDir dir;
  SmallFileSystem disk(dir.path() + "/small", "2m");
  REQUIRE_MOUNTED(disk);
  build_example_network();
  run_program("mkdir RESULTS");
  std::string table;
  while (table.size() < (1u << 20)) table += kAwkwardLines[0];
  write_file("RESULTS/Sensitivity.dat", table);
  write_file("RESULTS/SteadyState.dat", "");
  disk.leave_free(64 << 10);
  extract_PCA_data();
  EXPECT_EQ(pca_extraction_fault(),
            "the extraction of the sensitivity table could not write PCA_Sensitivity.dat (No "
            "space left on device)");
}

}  // namespace
