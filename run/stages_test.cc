#include "run/stages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/interruption.h"
#include "testing/helpers.h"

namespace {

// A fresh run runs every stage and records each in the marker before its `after`; a resumed run
// replays the stages the stopped run finished and runs the others, in the table's order.
TEST(Stages, RunOrReplayEachInOrderAndRecordWhatRan) {
  ScratchDir dir;
  std::vector<std::string> calls;
  const auto marker = [] {
    MarkedRun run;
    EXPECT_TRUE(read_marker(&run));
    return run.finished;
  };
  const auto stage = [&](const char* done, bool with_after) {
    Stage s{done, [&calls, done] { calls.push_back(std::string("run ") + done); },
            [&calls, done] { calls.push_back(std::string("replay ") + done); }};
    if (with_after)
      s.after = [&calls, &marker, done] {
        calls.push_back(std::string("after ") + done + " marked " +
                        std::to_string(marker().size()));
      };
    return s;
  };
  const std::vector<Stage> stages = {stage("first", true), stage("second", false),
                                     stage("third", true)};

  mark_run_begun({2, {1}, std::string(64, 'b'), 0, "", {}});
  run_stages(stages, std::nullopt);
  EXPECT_EQ(calls, (std::vector<std::string>{"run first", "after first marked 1", "run second",
                                             "run third", "after third marked 3"}));
  EXPECT_EQ(marker(), (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_FALSE(finished(std::nullopt, "first"));

  calls.clear();
  ResumePlan plan;
  plan.stopped.finished = {"first", "third"};
  mark_run_begun({2, {1}, std::string(64, 'b'), 0, "", {"first", "third"}});
  run_stages(stages, plan);
  EXPECT_EQ(calls, (std::vector<std::string>{"replay first", "run second", "replay third"}));
  EXPECT_EQ(marker(), (std::vector<std::string>{"first", "third", "second"}));
  EXPECT_TRUE(finished(plan, "third"));
  EXPECT_FALSE(finished(plan, "second"));
  remove_marker();
}

// A run whose second stage is incomplete records the first only: the second and the third, which
// ran on its incomplete products, are done again by a resume, and no `after` of theirs runs.
TEST(Stages, NothingIsRecordedFromTheFirstIncompleteStageOn) {
  ScratchDir dir;
  std::vector<std::string> calls;
  bool complete = true;
  const auto stage = [&](const char* done, bool fails) {
    return Stage{done,
                 [&calls, &complete, done, fails] {
                   calls.push_back(std::string("run ") + done);
                   if (fails) complete = false;
                 },
                 [] {}, [&calls, done] { calls.push_back(std::string("after ") + done); }};
  };
  mark_run_begun({2, {1}, std::string(64, 'b'), 0, "", {}});
  run_stages({stage("first", false), stage("second", true), stage("third", false)}, std::nullopt,
             [&complete] { return complete; });
  EXPECT_EQ(calls,
            (std::vector<std::string>{"run first", "after first", "run second", "run third"}));
  MarkedRun run;
  ASSERT_TRUE(read_marker(&run));
  EXPECT_EQ(run.finished, std::vector<std::string>{"first"});
  remove_marker();
}

}  // namespace
