// The merge of the check processes' verdicts, read as the processes write them and as a cut or
// garbled file leaves them: a verdict is the row's number, its outcome and its fault, words as
// >> reads them, and, for a solved set, a TAB and as many numbers as the row has nodes.
#include "steadystate/rowcheck_merge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/helpers.h"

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

}  // namespace
