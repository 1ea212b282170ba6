// The parallel run of the steady-state solver and the collection of its results.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The script every solver process runs, and the one of a resumed run.
extern const char* const kParallelRunfileName;
extern const char* const kRemainingRunfileName;
// «prefix»«k»: the sets of block k that a resumed run still has to solve.
extern const char* const kRemainingBlockPrefix;

// Waits for the enumeration (runs it when it was not started), then writes
// SSODE_parallel_runfile.sh.
void write_SSODE_parallel_runfile();
// Writes the script that solves, in process k, the sets of RemainingBlock_CPU«k» (when there is
// one) and appends their lines to results_CPU«k»: the solver's program stays as it is.
void write_SSODE_remaining_runfile();
// Runs number_of_CPUs solver processes under mpirun.
void execute_SSODE();
// The same with the script of a resumed run: each process solves its remaining block.
void execute_remaining_SSODE();
// Prints the steady-state warning when uncomplete_runs.par exists; of the `without` sets
// without a steady state, `oscillating` oscillate and `unstable` end on an unstable point (0
// when not known).
void warn_if_unsettled(std::int64_t oscillating = 0, std::int64_t without = 0,
                       std::int64_t unstable = 0);
// Assembles RESULTS/SteadyState.dat and files the rest in module_SSODE.
void cleanup_SSODE();

// Prints the module's heading, as execute_SSODE does.
void announce_SSODE();

// Everything the module leaves in the working directory until its cleanup files it, for a run
// on `cpus` processes; of the numbered blocks and results only those that exist.
std::vector<std::string> steady_state_working_files(long long cpus);
// Prints "  -> done" when the solver's products are complete, otherwise what
// is missing. Returns whether they are complete.
bool report_SSODE();
// After the check of the rows has rewritten the table: prints what is missing
// only when the table is no longer complete or the check itself fell short
// (`row_check_shortfall`, what check_steady_states returned). Returns whether
// both are complete.
bool recheck_SSODE(const std::string& row_check_shortfall = "");
