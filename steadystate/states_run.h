// The search for every stable steady state of every condition and the
// limit cycles of the oscillating ones, run in parallel like the solver
// after the check of the rows.
#pragma once

#include <string>
#include <vector>

// The default number of start points of the search (`--states K`).
constexpr int kDefaultStarts = 16;

// What the search gave the steady-state module.
struct StatesOutcome {
  bool complete = true;
  std::string shortfall;  // what is missing and where to look, when not complete
  std::string note;       // why no search for further states was made, or empty
};

// Writes RESULTS/SteadyState_states.dat and RESULTS/Oscillations.dat from
// RESULTS/SteadyState.dat and its status file: with STATES under mpirun
// (compiled first unless it is there) when the network has a positive circuit
// and `starts` is above 0, or when some condition oscillates. Without a search
// there is no states table (the note says why). Files its own files in
// module_SSODE and prints a line with the counts when STATES ran, or one that
// says what the tables lack.
StatesOutcome find_every_steady_state(int starts);

// Whether STATES is compiled beside the other programs, before the rows are checked: when the
// search will run, or when only an oscillating set would need it and `cores` leave one for its
// compile beside the solver's and the check's; on fewer it would slow the compiles the run
// waits for, and is compiled once a set oscillates.
bool STATES_compiled_ahead(int starts, unsigned cores);

// Whether find_every_steady_state(starts) runs STATES, now that the rows are checked.
bool STATES_will_run(int starts);

// For a resumed run whose steady-state stage had ended: prints the line with
// the counts again, from the files, when STATES ran.
StatesOutcome report_every_steady_state(int starts);

// Everything the search leaves in the working directory until it files it,
// for a run on `cpus` processes.
std::vector<std::string> states_working_files(long long cpus);
