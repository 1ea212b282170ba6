// The pipeline driver: the fixed order of the steps and the prompt.
#pragma once

#include <string>

int workinghorse(std::string input_path);

// Removes the directories of a previous executed run.
void initial_cleaning();
