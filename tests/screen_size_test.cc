// The size estimate that the disk-space check starts from, against what a real
// run writes.
#include "run/screen_size.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "network/checks.h"
#include "network/reader.h"
#include "network/tables.h"
#include "testing/helpers.h"

namespace {

double bytes_in_directory() {
  const RunResult du = run_program("du -sb --apparent-size .");
  return std::stod(du.out);
}

TEST(ScreenSize, EstimateCoversWhatARunWritesWithoutMuchToSpare) {
  const std::string viewer = install_stand_in_viewer(ScratchDir().path());
  ScratchDir dir;
  // 49 * 12 * 2 * 2 sets of decay constants and non-integer Hill exponents.
  const std::string link = "(alpha[1:2:1];gamma[1:2:1];eta[1.3:1.5:2.1])\n";
  write_file("in.inp",
             "{\nA (beta[0.001:1.1:0.1];delta[0.1:1.5:0.1])\nB (beta[0.001:1.5:0.1];"
             "delta[0.5:3:1.5])\nC (beta[0.001:2:0.001];delta[2:2:2])\n}\n[\nA + B " +
                 link + "B + C " + link + "C - B " + link + "]\nCPUs = 4\n");
  const double before = bytes_in_directory();
  const RunResult run = run_program("PATH=/nonexistent:$PATH " PELMARIN_BINARY " in.inp", "E\n");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const double written = bytes_in_directory() - before;

  testing::internal::CaptureStdout();
  reset_network_tables();
  reading1("in.inp");
  input_error_check();
  testing::internal::GetCapturedStdout();
  const ScreenSize size = estimate_screen_size();
  EXPECT_EQ(size.sets, 49.0 * 12 * 2 * 2 * 2 * 2);
  EXPECT_EQ(split_lines(read_file("RESULTS/SteadyState.dat")).size(), size.sets);
  EXPECT_GE(size.bytes, written);
  // The fixed allowance aside, within a factor two of what was written.
  EXPECT_LE(size.bytes - 1e6, 2 * written) << "written " << written;
  std::printf("estimated %.0f bytes, written %.0f\n", size.bytes, written);
}

}  // namespace
