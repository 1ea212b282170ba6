// Writing the page: a full disk leaves the page that was there, and says so.
#include "report/report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "testing/helpers.h"
#include "testing/network_builder.h"
#include "testing/small_filesystem.h"

namespace {

TEST(ReportPage, AFullDiskLeavesThePageBeforeAndSaysSo) {
  ScratchDir dir;
  SmallFileSystem small(dir.path() + "/small", "256k");
  REQUIRE_MOUNTED(small);
  build_example_network();
  RunRecord run;
  run.input_path = "example.inp";
  run.modules.push_back({"Steady states", 1.5, true, ""});

  // With room on the file system the write is silent, and the file holds exactly what report_html
  // returns when called again for the same run.
  testing::internal::CaptureStdout();
  write_report(run);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  const std::string page = read_file("RESULTS/report.html");
  EXPECT_EQ(page, report_html(run));
  EXPECT_NE(page.find("</html>"), std::string::npos);

  // The old page gets a text that no real page has, so finding it again after the failed write
  // proves the file was neither truncated nor replaced. It has to be written before the free space
  // is taken away.
  write_file("RESULTS/report.html", "the page of the run before\n");
  small.leave_free(0);
  testing::internal::CaptureStdout();
  write_report(run);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "---> The page of the run: RESULTS/report.html cannot be written (No space left on "
            "device); the tables in RESULTS are not affected\n");
  EXPECT_EQ(read_file("RESULTS/report.html"), "the page of the run before\n");
  // The failed write leaves no partial file beside the old page.
  EXPECT_FALSE(file_exists("RESULTS/report.html.part"));
}

// The statuses' table, and what `unstable-point` means where some row has it.
TEST(ReportPage, SaysWhatAnUnstablePointIs) {
  ScratchDir dir;
  build_example_network();
  RunRecord run;
  run.input_path = "example.inp";
  const std::string meaning =
      "<code>unstable-point</code>: the trajectory from zero ends on a saddle";
  ASSERT_EQ(mkdir("RESULTS", 0755), 0);
  // Neither of these statuses is `unstable-point`, so the page must leave the explanation out.
  // Changing the second row alone then brings it in.
  write_file("RESULTS/SteadyState_status.dat",
             "row\tstatus\treason\n1\tsettled\t\n2\tsolved-again\tresidual\n");
  EXPECT_EQ(report_html(run).find(meaning), std::string::npos);
  write_file("RESULTS/SteadyState_status.dat",
             "row\tstatus\treason\n1\tsettled\t\n2\tunstable-point\tbasin\n");
  EXPECT_NE(report_html(run).find(meaning), std::string::npos);
}

}  // namespace
