// The merge of the check processes' verdicts, read as the processes write them and as a cut or
// garbled file leaves them: a verdict is the row's number, its outcome and its fault, words as
// >> reads them, and, for a solved set, a TAB and as many numbers as the row has nodes.
#include "steadystate/rowcheck_merge.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testing/helpers.h"
#include "testing/small_filesystem.h"

namespace {

TEST(RowCheckMerge, VerdictsAsTheyAreWritten) {
  ScratchDir dir;
  ASSERT_EQ(run_program("mkdir RESULTS").status, 0);
  std::string table;
  for (int r = 0; r < 7; ++r) table += " 1 " + std::to_string(r) + " \t  0.5 0.25\n";
  write_file("RESULTS/SteadyState.dat", table);
  write_file("checked_CPU1",
             "0 settled -\n"
             // a sign, and blanks around the words
             "+1  solved-again   - \t 0.125 0.75\n"
             "2 oscillation slow\n"
             // the number ends where its digits end: "abc" is the outcome, no known one
             "3abc settled -\n"
             "4 not-converged\n"
             // one number for two nodes: no whole verdict, and none after it
             "5 solved-again -\t 0.5\n"
             "6 settled -\n");
  const RowCheckMerge merge = merge_checked_rows(1);
  EXPECT_EQ(merge.unwritten, "");
  EXPECT_EQ(merge.counts.settled, 1);
  EXPECT_EQ(merge.counts.solved, 1);
  EXPECT_EQ(merge.counts.left, 1);
  EXPECT_EQ(merge.counts.unchecked, 4);
  EXPECT_EQ(merge.unfinished, std::vector<int>{1});
  EXPECT_EQ(read_file("RESULTS/SteadyState_status.dat"),
            "row\tstatus\treason\n1\tsettled\t\n2\tsolved-again\t-\n3\toscillation\tslow\n"
            "4\tunchecked\t\n5\tunchecked\t\n6\tunchecked\t\n7\tunchecked\t\n");
  EXPECT_EQ(split_lines(read_file("RESULTS/SteadyState.dat")),
            (std::vector<std::string>{" 1 0 \t  0.5 0.25", " 1 1 \t  0.125 0.75", " 1 2 \t  0 0",
                                      " 1 3 \t  0.5 0.25", " 1 4 \t  0.5 0.25", " 1 5 \t  0.5 0.25",
                                      " 1 6 \t  0.5 0.25"}));
  EXPECT_NE(read_file("uncomplete_runs.par").find("\n 1 2\n"), std::string::npos);
}

// Only the rows from the first changed one on are written again: on a disk with room for the
// status file but not for a second table, a table the check left as it was is merged, and so is
// one whose last row changed, while one with a changed row early on is refused whole, never
// cut. The table is the rows before the first changed one as they were, then the rewritten ones.
TEST(RowCheckMerge, TableWrittenAgainOnlyWhereARowChanged) {
  ScratchDir dir;
  SmallFileSystem fs("merge_fs", "8m");
  REQUIRE_MOUNTED(fs);
  const int rows = 4000;
  const auto row = [](int r) {
    std::string line = " 1 " + std::to_string(r) + " \t ";
    for (int n = 0; n < 40; ++n) line += " 0.123456789";
    return line;
  };
  struct Case {
    const char* name;
    int changed_row;  // -1: none
    std::uint64_t left_free;
  };
  const Case cases[] = {
      {"nothing changed, little room", -1, 256 * 1024},
      {"first row changed", 0, 3 * 1024 * 1024},
      {"a middle row changed", 1234, 3 * 1024 * 1024},
      {"last row changed", rows - 1, 3 * 1024 * 1024},
      {"a row changed, little room", 1234, 256 * 1024},
      {"last row changed, little room", rows - 1, 256 * 1024},
  };
  for (const Case& c : cases) {
    run_program("rm -rf RESULTS checked_CPU1 filler uncomplete_runs.par");
    ASSERT_EQ(run_program("mkdir RESULTS").status, 0);
    std::string table, verdicts;
    std::vector<std::string> expected;
    for (int r = 0; r < rows; ++r) {
      table += row(r) + "\n";
      // The changed row is solved again: a TAB and a number for each of its 40 nodes.
      if (r == c.changed_row) {
        std::string state;
        for (int n = 0; n < 40; ++n) state += " 0.5";
        verdicts += std::to_string(r) + " solved-again - \t" + state + "\n";
        expected.push_back(row(r).substr(0, row(r).find('\t') + 1) + " " + state);
      } else {
        verdicts += std::to_string(r) + " settled -\n";
        expected.push_back(row(r));
      }
    }
    write_file("RESULTS/SteadyState.dat", table);
    write_file("checked_CPU1", verdicts);
    fs.leave_free(c.left_free);
    const RowCheckMerge merge = merge_checked_rows(1);
    std::remove("filler");
    const std::size_t tail = c.changed_row < 0 ? 0 : (rows - c.changed_row) * (row(0).size() + 1);
    const bool room = c.left_free > tail + 200 * 1024;
    if (!room) {
      EXPECT_NE(merge.unwritten, "") << c.name;
      EXPECT_EQ(read_file("RESULTS/SteadyState.dat"), table) << c.name;
      EXPECT_FALSE(file_exists("RESULTS/SteadyState_status.dat")) << c.name;
      continue;
    }
    EXPECT_EQ(merge.unwritten, "") << c.name;
    EXPECT_EQ(merge.counts.settled + merge.counts.solved, rows) << c.name;
    EXPECT_EQ(split_lines(read_file("RESULTS/SteadyState.dat")), expected) << c.name;
    EXPECT_EQ(split_lines(read_file("RESULTS/SteadyState_status.dat")).size(),
              static_cast<std::size_t>(rows) + 1)
        << c.name;
    EXPECT_FALSE(file_exists("RESULTS/SteadyState.dat.checked")) << c.name;
  }
}

}  // namespace
