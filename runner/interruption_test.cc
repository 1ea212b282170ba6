#include "runner/interruption.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/helpers.h"

namespace {

// What a run records survives the file: the stages appended one line each, in their order.
TEST(Marker, RecordsTheRunAndItsFinishedStages) {
  ScratchDir dir;
  mark_run_begun({4, {3, 6, 14}, std::string(64, 'a'), 32, "sampled 1024", {}});
  mark_stage_finished("programs");
  mark_stage_finished("steady-state");
  EXPECT_EQ(read_file(kInterruptedMarker),
            "cpus 4\nvaried 3 6 14\ninput " + std::string(64, 'a') +
                "\nstarts 32\ndesign sampled 1024\nfinished programs\nfinished steady-state\n");
  MarkedRun run;
  ASSERT_TRUE(read_marker(&run));
  EXPECT_EQ(run.cpus, 4);
  EXPECT_EQ(run.varied_indexes, (std::vector<std::size_t>{3, 6, 14}));
  EXPECT_EQ(run.input_digest, std::string(64, 'a'));
  EXPECT_EQ(run.starts, 32);
  EXPECT_EQ(run.design, "sampled 1024");
  EXPECT_TRUE(run.has_finished("steady-state"));
  EXPECT_FALSE(run.has_finished("sensitivity"));

  // A marker of a run stopped before its module steps records nothing to resume.
  write_file(kInterruptedMarker, "");
  ASSERT_TRUE(read_marker(&run));
  EXPECT_TRUE(run.input_digest.empty());
  EXPECT_EQ(run.starts, -1);
  EXPECT_TRUE(run.design.empty());
  EXPECT_TRUE(run.finished.empty());
  remove_marker();
  EXPECT_FALSE(read_marker(&run));
}

}  // namespace
