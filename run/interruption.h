// Stopping a run cleanly on SIGINT or SIGTERM. A long screen may be stopped
// from the terminal; the pipeline must then not go on with partial results.
#pragma once

#include <string>

// The file an interrupted run leaves so that the next executed run removes
// the working files it left behind.
extern const char* const kInterruptedMarker;

// Catches SIGINT and SIGTERM from here on: they are remembered, not fatal,
// so that the runner can pass them to the running command and stop after it.
void catch_interruptions();

// The signal received since catch_interruptions, or 0.
int interruption_received();

// Prints the interruption line, leaves the marker and ends the process with
// 128 + the signal number (130 for SIGINT, 143 for SIGTERM).
[[noreturn]] void stop_interrupted(int signal_number);
