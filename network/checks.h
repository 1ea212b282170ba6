// The checks of the values and names read, and the size of the screen.
#pragma once

// Returns when every check passes; otherwise prints the error and ends the process.
void input_error_check();

// Prints the screening complexity block and counts the varied parameters
// into counter_sensitivity_threads.
void calculate_complexity();
