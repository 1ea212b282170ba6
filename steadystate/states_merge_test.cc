// The merge of the search's answers into its two tables, from answer files as the search
// program writes them (two nodes: A and B).
#include "steadystate/states_merge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/helpers.h"
#include "testing/network_builder.h"

namespace {

const char kStatesHeader[] = "row\tstate\tA\tB\n";
const char kOscillationsHeader[] = "row\tperiod\tA_min\tA_max\tB_min\tB_max\tnote\n";

// Rows 0-3 as two processes answer them: process 1 rows 0 and 2, process 2 rows 1 and 3; row 1
// has two states, row 2 none, row 3 oscillates.
struct Answers {
  std::string first, second;
};

void prepare(const Answers& answers) {
  clear_test_network();
  const std::vector<double> one{1, 2, 1};
  add_test_node("A", {{"beta", one}, {"delta", one}});
  add_test_node("B", {{"beta", one}, {"delta", one}});
  run_program("mkdir -p RESULTS");
  write_file("RESULTS/SteadyState_status.dat",
             "row\tstatus\treason\n1\tsettled\t\n2\tsolved-again\tbasin\n"
             "3\tunstable-point\tunstable\n4\toscillation\tnot-settled\n");
  write_file("states_CPU1", answers.first);
  write_file("states_CPU2", answers.second);
}

const char kFirst[] = "0 S 1\t 0.5 1.5\n2 S 0\n";

TEST(StatesMerge, EveryStableStateALineAndEveryOscillatingRowItsLine) {
  struct Case {
    const char* name;
    std::string second;
    std::string oscillation;  // row 4's line
    std::int64_t unmeasured;
  } cases[] = {
      {"a measured period", "1 S 2\t 1 2\t 3 4\n3 S 0\n3 O\t12.5\t0.1\t2\t0.25\t3\n",
       "4\t12.5\t0.1\t2\t0.25\t3\t\n", 0},
      {"no period: NaN and the reason", "1 S 2\t 1 2\t 3 4\n3 S 0\n3 O - no-steady-period\n",
       "4\tnan\tnan\tnan\tnan\tnan\tno-steady-period\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    prepare({kFirst, c.second});
    const StatesMerge merge = merge_states(2, 4, true);
    EXPECT_EQ(merge.unwritten, "");
    EXPECT_TRUE(merge.unfinished.empty());
    EXPECT_EQ(merge.counts.multistable, 1);
    EXPECT_EQ(merge.counts.oscillating, 1);
    EXPECT_EQ(merge.counts.unmeasured, c.unmeasured);
    EXPECT_EQ(read_file("RESULTS/SteadyState_states.dat"),
              std::string(kStatesHeader) + "1\t1\t0.5\t1.5\n2\t1\t1\t2\n2\t2\t3\t4\n");
    EXPECT_EQ(read_file("RESULTS/Oscillations.dat"), kOscillationsHeader + c.oscillation);
    EXPECT_FALSE(file_exists("RESULTS/SteadyState_states.dat.part"));
    EXPECT_FALSE(file_exists("RESULTS/Oscillations.dat.part"));
  }
}

// Answers that stop short (a process killed, or its file cut by a full disk) or that are not
// whole: the process is named, and neither table replaces the one before.
TEST(StatesMerge, AnswersThatStopShortWriteNoTable) {
  struct Case {
    const char* name;
    std::string second;
  } cases[] = {
      {"nothing from the second process", ""},
      {"the last line without its line end", "1 S 2\t 1 2\t 3 4\n3 S 0\n3 O\t12.5\t0.1\t2\t0.2"},
      {"no line for the oscillating row", "1 S 2\t 1 2\t 3 4\n3 S 0\n"},
      {"a state of one value for two nodes", "1 S 2\t 1 2\t 3\n3 S 0\n3 O - damped\n"},
      {"fewer states than the count", "1 S 3\t 1 2\t 3 4\n3 S 0\n3 O - damped\n"},
      {"an oscillation of too few numbers", "1 S 2\t 1 2\t 3 4\n3 S 0\n3 O\t12.5\t0.1\t2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    prepare({kFirst, c.second});
    write_file("RESULTS/SteadyState_states.dat", "before\n");
    write_file("RESULTS/Oscillations.dat", "before\n");
    const StatesMerge merge = merge_states(2, 4, true);
    EXPECT_EQ(merge.unfinished, std::vector<int>{2});
    EXPECT_EQ(read_file("RESULTS/SteadyState_states.dat"), "before\n");
    EXPECT_EQ(read_file("RESULTS/Oscillations.dat"), "before\n");
    EXPECT_FALSE(file_exists("RESULTS/SteadyState_states.dat.part"));
  }
}

// Without the search only the oscillations are written; an unreadable row ("-") has no line.
TEST(StatesMerge, OscillationsAloneWithoutTheSearch) {
  ScratchDir dir;
  prepare({"", "3 O - integration-failed\n"});
  const StatesMerge merge = merge_states(2, 4, false);
  EXPECT_TRUE(merge.unfinished.empty());
  EXPECT_FALSE(file_exists("RESULTS/SteadyState_states.dat"));
  EXPECT_EQ(read_file("RESULTS/Oscillations.dat"),
            std::string(kOscillationsHeader) + "4\tnan\tnan\tnan\tnan\tnan\tintegration-failed\n");

  write_file("states_CPU1", "0 S -\n2 S 0\n");
  write_file("states_CPU2", "1 S 1\t 1 2\n3 S 0\n3 O - damped\n");
  EXPECT_TRUE(merge_states(2, 4, true).unfinished.empty());
  EXPECT_EQ(read_file("RESULTS/SteadyState_states.dat"),
            std::string(kStatesHeader) + "2\t1\t1\t2\n");
}

}  // namespace

namespace {

// A process's line "r C" before row r's states: the row is counted as capped, its states are
// merged as any row's, and the first of the capped rows are named (from 1, in row order).
TEST(StatesMerge, RowsAtTheSearchCapAreCountedAndNamed) {
  ScratchDir dir;
  prepare({"0 C\n0 S 1\t 0.5 1.5\n2 C\n2 S 0\n", "1 S 2\t 1 2\t 3 4\n3 S 0\n3 O - damped\n"});
  const StatesMerge merge = merge_states(2, 4, true);
  EXPECT_TRUE(merge.unfinished.empty());
  EXPECT_EQ(merge.unwritten, "");
  EXPECT_EQ(merge.counts.capped, 2);
  EXPECT_EQ(merge.counts.first_capped, (std::vector<std::int64_t>{1, 3}));
  EXPECT_EQ(read_file("RESULTS/SteadyState_states.dat"),
            std::string(kStatesHeader) + "1\t1\t0.5\t1.5\n2\t1\t1\t2\n2\t2\t3\t4\n");
}

}  // namespace
