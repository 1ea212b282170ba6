/*
 * Walks the stage table once, front to back, replaying or running each entry.
 */
#include "run/stages.h"

#include "runner/interruption.h"

bool finished(const std::optional<ResumePlan>& resumed, const char* stage) {
  return resumed && resumed->stopped.has_finished(stage);
}

void run_stages(const std::vector<Stage>& stages, const std::optional<ResumePlan>& resumed,
                const std::function<bool()>& complete) {
  for (const Stage& stage : stages) {
    if (finished(resumed, stage.done)) {
      stage.replay();
      continue;
    }
    stage.run();
    // An incomplete stage does not end the loop: later stages still run, unrecorded while
    // complete() stays false.
    if (!complete()) continue;
    mark_stage_finished(stage.done);
    if (stage.after) stage.after();
  }
}
