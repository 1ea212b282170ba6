/*
 * Builds functions that redraw a progress line from the lines counted in the per-process files.
 * Each keeps its counters and start time in a shared state, so its copies continue the same
 * counts, and the time runs from when it was built. Where no progress is wanted or there is no
 * process the function is empty, and calling it would throw.
 */
#include "steadystate/solver_progress.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "runner/progress.h"
#include "steadystate/param_blocks.h"
#include "steadystate/solver_check.h"

std::function<void()> steady_state_progress(int cpus) {
  if (!progress_wanted() || cpus < 1) return {};
  struct State {
    std::vector<LineCounter> results;
    std::int64_t total = 0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  };
  auto state = std::make_shared<State>();
  // Streamed blocks are never files: the total is the screen's.
  if (blocks_streamed()) state->total = screened_sets();
  for (int k = 1; k <= cpus; ++k) {
    // The blocks are counted once, here, so they must be fully written before this call; the total
    // does not follow lines added later.
    if (!blocks_streamed())
      state->total += LineCounter("ParameterBlock_CPU" + std::to_string(k)).count();
    state->results.emplace_back("results_CPU" + std::to_string(k));
  }
  return [state] {
    std::int64_t done = 0;
    for (LineCounter& counter : state->results) done += counter.count();
    draw_progress_line(format_stage_progress("steady states, solver", done, state->total,
                                             seconds_since(state->start)));
  };
}

std::function<void()> row_check_progress(int processes, std::int64_t rows) {
  if (!progress_wanted() || processes < 1) return {};
  struct State {
    std::vector<LineCounter> verdicts;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  };
  auto state = std::make_shared<State>();
  for (int k = 1; k <= processes; ++k)
    state->verdicts.emplace_back("checked_CPU" + std::to_string(k));
  // The total is the caller's rows, copied into the function; only the verdict files are counted
  // again at each call.
  return [state, rows] {
    std::int64_t done = 0;
    for (LineCounter& counter : state->verdicts) done += counter.count();
    draw_progress_line(format_stage_progress("steady states, check of the rows", done, rows,
                                             seconds_since(state->start)));
  };
}
