// Exit statuses of an executed run (the refusals of the input are in
// network/refusal.h). When several modules are incomplete the run ends with
// the status of the first.
#pragma once

namespace run_status {
constexpr int kSteadyStateIncomplete = 60;  // the steady-state module did not produce everything
constexpr int kSensitivityIncomplete = 61;  // the sensitivity module did not produce everything
constexpr int kPCAIncomplete = 62;          // the PCA module did not produce everything
constexpr int kMissingProgram = 69;  // a program the modules need cannot run, or no writing here
constexpr int kScreenTooLarge = 70;  // too little disk space, or more sets than the counters hold
}  // namespace run_status
