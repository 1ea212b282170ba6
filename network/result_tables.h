// The layout of the tables a run writes beside the steady-state and sensitivity tables
// (RESULTS/SteadyState_status.dat, RESULTS/SteadyState_states.dat, RESULTS/Oscillations.dat):
// a header line, then TAB-separated fields, as many on every line as in the header, so that
// a data-frame reader takes them without arguments. Rows count the lines of
// RESULTS/SteadyState.dat from 1.
#pragma once

#include <cstdint>
#include <string>

// "row\tstatus\treason": the reason is empty for settled and unchecked rows.
extern const char kStatusHeader[];

// "row\tstate\tA\tB…": one line per stable steady state of a row, numbered from 1.
std::string states_header();

// "row\tperiod\tA_min\tA_max\t…\tnote": the note is empty when the period was measured, and
// says why otherwise (its numbers are then NaN).
std::string oscillations_header();

// One line of the status file below its header.
struct StatusLine {
  std::int64_t row = 0;
  std::string status;  // "settled", "solved-again", "oscillation", …
  std::string reason;  // "basin", "not-settled", …, or empty
};

// "«row»\t«status»\t«reason»", without the line end.
std::string status_line(std::int64_t row, const std::string& status, const std::string& reason);

// Reads a line of the status file; false for its header or a line that is not one of its rows.
bool read_status_line(const std::string& line, StatusLine* status);
