// The pipeline's stages as a table: each is run, or, when the stopped run that a resumed run
// goes on with finished it, replayed (what it printed is said again from its files). A stage
// that ran is recorded in the marker once finished.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "run/resume.h"

struct Stage {
  const char* done;                  // its record in the marker (kSteadyStateDone, …)
  std::function<void()> run;         // the stage itself
  std::function<void()> replay;      // for a stage the stopped run finished
  std::function<void()> after = {};  // once a run stage's record is in the marker
};

// Whether the stopped run a resumed run goes on with finished the stage; never for a fresh run.
bool finished(const std::optional<ResumePlan>& resumed, const char* stage);

// Runs or replays every stage, in order. A stage that ran is recorded only while `complete` says
// that it and every stage before it are complete.
void run_stages(
    const std::vector<Stage>& stages, const std::optional<ResumePlan>& resumed,
    const std::function<bool()>& complete = [] { return true; });
