// The pipeline driver: the fixed order of the steps and the prompt.
#pragma once

#include <optional>
#include <string>

#include "runner/interruption.h"
#include "steadystate/states_run.h"

// Reads and checks the input, asks, and on E runs every module; `cpus`, when
// given, replaces the file's CPUs line. With `resume` it asks nothing and goes on
// with the run stopped in the directory. `starts` is the number of start points
// of the search for every steady state (0: none). Returns 0 for a complete run,
// otherwise the status of the first incomplete module; refusals end the process
// themselves.
int workinghorse(std::string input_path, std::optional<int> cpus = std::nullopt,
                 bool resume = false, int starts = kDefaultStarts);

// Removes the directories of a previous executed run and marks the directory with `run`.
void initial_cleaning(const MarkedRun& run);

// Keeps the command line for the page of the run (RESULTS/report.html).
void record_command_line(int argc, char* argv[]);
