// The check of every row of the steady-state table and the second pass on
// the failed sets, run in parallel like the solver.
#pragma once

#include <string>
#include <vector>

// Checks RESULTS/SteadyState.dat with SSCHECK under mpirun (compiling it
// first unless it is there), brings the
// verdicts into the table, RESULTS/SteadyState_status.dat and
// uncomplete_runs.par, files its own files in module_SSODE, and prints the
// count line when some set failed the first pass or was not checked and the
// steady-state warning when some set still has no steady state. Returns what
// keeps the check from being complete (rows not checked, a file that could
// not be written), or nothing.
std::string check_steady_states();

// For a run that found the check done before it: prints the count line and the warning as the
// check printed them, the counts read from RESULTS/SteadyState_status.dat. Returns, as
// check_steady_states does, what kept that check from being complete, or nothing.
std::string report_checked_rows();

// Everything the check leaves in the working directory until it files it, for a run on `cpus`
// processes; of the numbered verdicts only those that exist.
std::vector<std::string> row_check_working_files(long long cpus);
