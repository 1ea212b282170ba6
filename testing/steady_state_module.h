// The steady-state module run as the pipeline runs it, for the tests of the
// steady-state folder (which link its library; nothing else includes this).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "steadystate/param_blocks.h"
#include "steadystate/rowcheck_run.h"
#include "steadystate/solver_run.h"
#include "steadystate/solver_source.h"
#include "steadystate/states_run.h"
#include "testing/helpers.h"

// The solver's steps as the pipeline takes them, up to its report, its console captured by
// the caller; whether the table is complete.
inline bool solve_as_the_pipeline_does() {
  write_file("resultmap.txt", "column map\n");
  write_runfile_SSODE();
  write_SSODE();
  write_SSODE_parallel_runfile();
  execute_SSODE();
  cleanup_SSODE();
  return report_SSODE();
}

// The solver and the check of its rows, both expected complete; their console.
inline std::string run_checked_steady_state_module() {
  testing::internal::CaptureStdout();
  EXPECT_TRUE(solve_as_the_pipeline_does());
  EXPECT_TRUE(recheck_SSODE(check_steady_states()));
  return testing::internal::GetCapturedStdout();
}

// That module, then the search for every steady state from `starts` points; the search's console.
inline std::string run_module_and_search(int starts) {
  run_checked_steady_state_module();
  testing::internal::CaptureStdout();
  find_every_steady_state(starts);
  return testing::internal::GetCapturedStdout();
}
