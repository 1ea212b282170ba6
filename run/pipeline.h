// The pipeline driver: the fixed order of the steps and the prompt.
#pragma once

#include <optional>
#include <string>

// Runs the screen of the input file; `cpus`, when given, replaces the file's CPUs line.
int workinghorse(std::string input_path, std::optional<int> cpus = std::nullopt);

// Removes the directories of a previous executed run.
void initial_cleaning();
