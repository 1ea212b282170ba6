/*
 * Decides whether the STATES program has work to do, runs it in parallel over the rows of the
 * steady-state table, and reports the totals. The circuit census, the number of start points and
 * the status file settle the decision, and the functions that predict a run share its tests with
 * the one that makes it. A run goes from compile to script to launch, then to the merge of the
 * per-process files, and ends by moving the working files into module_SSODE. Paths are relative,
 * so callers must be in the run's directory.
 */
#include "steadystate/states_run.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>

#include "network/tables.h"
#include "runner/progress.h"
#include "runner/shell.h"
#include "runner/working_files.h"
#include "steadystate/circuits.h"
#include "steadystate/states_merge.h"
#include "steadystate/states_source.h"

namespace {

const char kTable[] = "RESULTS/SteadyState.dat";
const char kStatus[] = "RESULTS/SteadyState_status.dat";

// Process k (rank k-1) takes the rows r with r % processes == k-1.
const char kRunfileTemplate[] =
    "#! /bin/bash\n"
    "\n"
    "# # #  mpirun -np #CPU sh STATES_parallel_runfile.sh\n"
    "rank=$((OMPI_COMM_WORLD_RANK))\n"
    "./STATES RESULTS/SteadyState.dat RESULTS/SteadyState_status.dat $rank @processes@ @starts@ "
    "> states_CPU$(($rank + 1))\n";

void write_runfile(int processes, int starts) {
  std::string text = kRunfileTemplate;
  // Only the first occurrence of a marker is replaced. A marker absent from the template would
  // make replace throw std::out_of_range.
  for (const auto& [marker, value] :
       {std::pair<std::string, int>{"@processes@", processes}, {"@starts@", starts}})
    text.replace(text.find(marker), marker.size(), std::to_string(value));
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before mpirun starts it.
  std::ofstream("STATES_parallel_runfile.sh", std::ios::trunc) << text;
}

bool some_row_oscillates() {
  std::ifstream status(kStatus);
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("oscillation ", 0) == 0) return true;
  return false;
}

// The states file's one line when no search is made.
void write_no_search(const CircuitCensus& census) {
  std::ofstream("RESULTS/SteadyState_states.dat", std::ios::trunc)
      << (census.can_be_multistable()
              ? "No search for further steady states (--states 0): RESULTS/SteadyState.dat holds "
                "the state reached from zero\n"
              : "No positive circuit: every condition has at most one steady state, the one in "
                "RESULTS/SteadyState.dat\n");
}

void print_counts(const StatesCounts& counts) {
  std::cout << "Steady states: " << counts.multistable
            << " conditions with two or more stable states, " << counts.oscillating
            << " oscillating (RESULTS/SteadyState_states.dat, RESULTS/Oscillations.dat)"
            << std::endl
            << std::endl;
}

bool search_runs(const CircuitCensus& census, int starts) {
  return census.can_be_multistable() && starts > 0;
}

// The status file is read only when no search is due and the network can oscillate. A table
// without rows gives false whatever the census says.
bool runs(const CircuitCensus& census, int starts, std::int64_t rows) {
  return rows > 0 &&
         (search_runs(census, starts) || (census.can_oscillate() && some_row_oscillates()));
}

}  // namespace

bool STATES_compiled_ahead(int starts, unsigned cores) {
  const CircuitCensus census = find_circuits();
  return search_runs(census, starts) || (census.can_oscillate() && cores >= 3);
}

bool STATES_will_run(int starts) {
  return std::ifstream(kTable).good() && runs(find_circuits(), starts, LineCounter(kTable).count());
}

void find_every_steady_state(int starts) {
  if (!std::ifstream(kTable).good()) return;
  const CircuitCensus census = find_circuits();
  const bool search = search_runs(census, starts);
  // Written even if STATES still runs for oscillating rows: merge_states leaves the states file
  // alone when not searching.
  if (!search) write_no_search(census);
  const std::int64_t rows = LineCounter(kTable).count();
  if (!runs(census, starts, rows)) {
    std::ofstream("RESULTS/Oscillations.dat", std::ios::trunc);
    // compiled in case some set oscillated; none did
    run_on_names("rm -f", existing_files({"STATES.cc", "STATES"}), "");
    return;
  }
  // No more processes than rows: 8 CPUs and 3 rows give 3. Since runs() required a row, the result
  // is at least 1.
  const int processes = static_cast<int>(std::min<std::int64_t>(std::max(number_of_CPUs, 1), rows));
  // compiled beside the solver when the pipeline runs
  if (!std::ifstream("STATES").good()) {
    start_STATES();
    finish_STATES();
  }
  write_runfile(processes, search ? starts : 0);
  run_launch("mpirun -np " + std::to_string(processes) + " sh STATES_parallel_runfile.sh");
  // Must come before the move below, because merge_states opens the states_CPU files in the
  // working directory.
  const StatesCounts counts = merge_states(processes, rows, search);
  std::vector<std::string> names = {"STATES.cc", "STATES_parallel_runfile.sh", "STATES"};
  for (const std::string& name : numbered_files("states_CPU", processes)) names.push_back(name);
  run_on_names("mv", existing_files(names), " module_SSODE");
  print_counts(counts);
}

void report_every_steady_state() {
  // The program filed by find_every_steady_state is the sign that it ran.
  if (!std::ifstream("module_SSODE/STATES").good()) return;
  StatesCounts counts;
  std::ifstream states("RESULTS/SteadyState_states.dat"), oscillations("RESULTS/Oscillations.dat");
  // Lines of "-" or the no-search sentence fail the digit test, which also keeps std::stoll from
  // throwing on them. A line starting with 3 adds one condition.
  for (std::string line; std::getline(states, line);)
    if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) && std::stoll(line) >= 2)
      ++counts.multistable;
  for (std::string line; std::getline(oscillations, line);) ++counts.oscillating;
  print_counts(counts);
}

// Keep these names in step with those find_every_steady_state moves.
std::vector<std::string> states_working_files(long long cpus) {
  std::vector<std::string> names = {"STATES.cc", "STATES", "STATES_parallel_runfile.sh"};
  for (const std::string& name : numbered_files("states_CPU", cpus)) names.push_back(name);
  return names;
}
