// The checks of the values and names read, and the size of the screen.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "network/refusal.h"

// Returns when every check passes; otherwise prints the error and ends the process.
void input_error_check();

// The same checks, giving why the input is refused instead of ending the process.
Refused check_input();

// Prints the screening complexity block and counts the varied parameters
// into counter_sensitivity_threads. `conditions_line`, when given, says what a
// design other than the grid screens, in place of the grid's count.
void calculate_complexity(const std::string& conditions_line = "");

// calculate_complexity on another stream. `sensitivity_threads` is how many threads the
// sensitivity program runs (the run's CPUs, no more than the cores it may use; 0 counts the
// CPUs); `more` are lines said before the block's closing empty line; `conditions_line` as
// for calculate_complexity.
void calculate_complexity_to(std::ostream& out, unsigned sensitivity_threads = 0,
                             const std::vector<std::string>& more = {},
                             const std::string& conditions_line = "");
