// Stopping a run cleanly on SIGINT, SIGTERM or SIGHUP, and cleaning up after
// a run that did not end normally. A long screen may be stopped from the
// terminal; the pipeline must then not go on with partial results.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The file a run keeps in the working directory from the start of its module
// steps to their normal end. Whenever the next executed run finds it, the
// run before ended early (a signal, SIGKILL, a crash, a power cut), and it
// removes the working files that run left behind.
extern const char* const kInterruptedMarker;

// What the marker records of a run: enough to name every working file it may
// have left (the numbered blocks and results, the files per varied parameter),
// to tell whether a resumed run has the same input (the SHA-256 of the input
// file's bytes) and CPU count, and the stages it finished, in their order.
struct MarkedRun {
  long long cpus = 0;
  std::vector<std::size_t> varied_indexes;
  std::string input_digest;
  int starts = -1;     // the start points of the search for every steady state; -1 unrecorded
  std::string design;  // the screen's design as the driver records it; empty for the grid
  std::vector<std::string> finished;
  bool has_finished(const std::string& stage) const;
};

// Writes the marker as the module steps begin.
void mark_run_begun(const MarkedRun& run);

// Adds a finished stage to the marker: one line appended by one write, so that
// a run killed at any moment leaves either the whole line or none of it.
void mark_stage_finished(const std::string& stage);

// Whether a marker is there; `run` gets what it records (nothing from a
// marker that records nothing readable).
bool read_marker(MarkedRun* run);

// Removes the marker once the run has ended normally.
void remove_marker();

// Catches SIGINT, SIGTERM and SIGHUP from here on: they are remembered, not
// fatal, so that the runner can pass them to the running command and stop
// after it. One of them that was ignored when Pelmarin started (nohup, a
// background job) stays ignored. SIGPIPE is ignored from here on.
void catch_interruptions();

// In a child about to start a program: the signals caught or ignored by
// catch_interruptions back to what they were when Pelmarin started.
void restore_signals_for_program();

// The signal received since catch_interruptions, or 0.
int interruption_received();

// Whether the signal is one that stops a run.
bool is_interruption(int signal_number);

// Prints the interruption line, makes sure a marker is there and ends the
// process with 128 + the signal number (130 SIGINT, 143 SIGTERM, 129 SIGHUP).
[[noreturn]] void stop_interrupted(int signal_number);
