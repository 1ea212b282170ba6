#include "steadystate/states_run.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "network/message_text.h"
#include "network/result_tables.h"
#include "network/tables.h"
#include "runner/progress.h"
#include "runner/replacing_file.h"
#include "runner/shell.h"
#include "runner/working_files.h"
#include "steadystate/circuits.h"
#include "steadystate/network_file.h"
#include "steadystate/states_merge.h"
#include "steadystate/states_source.h"

namespace {

const char kTable[] = "RESULTS/SteadyState.dat";
const char kStatus[] = "RESULTS/SteadyState_status.dat";
const char kStates[] = "RESULTS/SteadyState_states.dat";
const char kOscillations[] = "RESULTS/Oscillations.dat";

// Process k (rank k-1) takes the rows r with r % processes == k-1.
const char kRunfileTemplate[] =
    "#! /bin/bash\n"
    "\n"
    "# # #  mpirun -np #CPU sh STATES_parallel_runfile.sh\n"
    "rank=$((OMPI_COMM_WORLD_RANK))\n"
    "./STATES RESULTS/SteadyState.dat RESULTS/SteadyState_status.dat $rank @processes@ @starts@ "
    "> states_CPU$(($rank + 1))\n";

// Empty, or which file could not be written and why.
std::string write_runfile(int processes, int starts) {
  std::string text = kRunfileTemplate;
  for (const auto& [marker, value] :
       {std::pair<std::string, int>{"@processes@", processes}, {"@starts@", starts}})
    text.replace(text.find(marker), marker.size(), std::to_string(value));
  return write_replacing("STATES_parallel_runfile.sh", text);
}

bool some_row_oscillates() {
  std::ifstream status(kStatus);
  std::string line;
  StatusLine read;
  while (std::getline(status, line))
    if (read_status_line(line, &read) && read.status == "oscillation") return true;
  return false;
}

// Why no search for further steady states is made, for the page.
std::string no_search_note(const CircuitCensus& census) {
  return census.can_be_multistable()
             ? "No search for further steady states (--states 0): RESULTS/SteadyState.dat holds "
               "the state reached from zero"
             : "No positive circuit: every condition has at most one steady state, the one in "
               "RESULTS/SteadyState.dat";
}

// `searched`: the states table was written beside the oscillations; `starts` a round. The
// conditions whose search stopped at its cap are named.
void print_counts(const StatesCounts& counts, bool searched, int starts) {
  std::cout << "Steady states: " << counts.multistable
            << " conditions with two or more stable states, " << counts.oscillating
            << " oscillating"
            << (counts.unmeasured > 0
                    ? " (" + std::to_string(counts.unmeasured) + " without a measured period)"
                    : "")
            << (searched ? " (RESULTS/SteadyState_states.dat, RESULTS/Oscillations.dat)"
                         : " (RESULTS/Oscillations.dat)")
            << std::endl;
  if (counts.capped > 0) {
    std::cout << "  -> the search stopped at its cap of " << kSearchRounds << " rounds of "
              << starts << " starts, the last still finding states, in " << counts.capped
              << (counts.capped == 1 ? " condition (row " : " conditions (rows ");
    for (std::size_t k = 0; k < counts.first_capped.size(); ++k)
      std::cout << (k > 0 ? ", " : "") << counts.first_capped[k];
    std::cout << (counts.capped > static_cast<std::int64_t>(counts.first_capped.size()) ? ", ..."
                                                                                        : "")
              << "): they may have more stable states; --states K for more starts a round"
              << std::endl;
  }
  std::cout << std::endl;
}

bool search_runs(const CircuitCensus& census, int starts) {
  return census.can_be_multistable() && starts > 0;
}

// Every row whose status says oscillation gets its line in RESULTS/Oscillations.dat, also where
// the circuits say the network cannot oscillate: the line then says what the cycle shows.
bool runs(const CircuitCensus& census, int starts, std::int64_t rows) {
  return rows > 0 && (search_runs(census, starts) || some_row_oscillates());
}

// What the tables lack after a merge that did not end whole; empty when it did.
std::string merge_shortfall(const StatesMerge& merge, int processes) {
  const std::string tables = "RESULTS/SteadyState_states.dat and RESULTS/Oscillations.dat";
  if (!merge.unwritten.empty()) return merge.unwritten + ": " + tables + " are not written";
  if (merge.unfinished.empty()) return "";
  std::string files;
  for (int k : merge.unfinished)
    files +=
        (files.empty() ? "" : ", ") + std::string("module_SSODE/states_CPU") + std::to_string(k);
  // A process that could not write its answers says why; a full disk is the usual one.
  struct statvfs fs {};
  const bool full = statvfs(".", &fs) == 0 && fs.f_bavail == 0;
  return std::string(merge.unfinished.size() > 1 ? "the search processes "
                                                 : "the search process ") +
         listed(merge.unfinished) + " of " + std::to_string(processes) +
         " did not answer every row (" + files + ")" +
         (full ? ": the file system of the working directory is full" : "") +
         ": see the messages above; " + tables + " are not written";
}

StatesOutcome incomplete(StatesOutcome outcome, const std::string& shortfall) {
  outcome.complete = false;
  outcome.shortfall = shortfall;
  std::cout << "  -> incomplete after the search for every steady state: " << shortfall << std::endl
            << std::endl;
  return outcome;
}

}  // namespace

bool STATES_compiled_ahead(int starts, unsigned cores) {
  const CircuitCensus census = find_circuits();
  return search_runs(census, starts) || (census.can_oscillate() && cores >= 3);
}

bool STATES_will_run(int starts) {
  return std::ifstream(kTable).good() && runs(find_circuits(), starts, LineCounter(kTable).count());
}

StatesOutcome find_every_steady_state(int starts) {
  StatesOutcome outcome;
  if (!std::ifstream(kTable).good()) return outcome;
  const CircuitCensus census = find_circuits();
  const bool search = search_runs(census, starts);
  if (!search) outcome.note = no_search_note(census);
  // a table of further states from no search would read as "none found"
  if (!search) std::remove(kStates);
  const std::int64_t rows = LineCounter(kTable).count();
  if (!runs(census, starts, rows)) {
    // compiled in case some set oscillated; none did
    run_on_names("rm -f", existing_files({"STATES.cc", "STATES", kStatesNetworkFile}), "");
    const std::string fault = write_replacing(kOscillations, oscillations_header() + "\n");
    if (!fault.empty()) return incomplete(outcome, fault);
    return outcome;
  }
  const int processes = static_cast<int>(std::min<std::int64_t>(std::max(number_of_CPUs, 1), rows));
  // compiled beside the solver when the pipeline runs
  if (!std::ifstream("STATES").good()) {
    start_STATES();
    finish_STATES();
  }
  const std::string runfile_fault = write_runfile(processes, search ? starts : 0);
  if (runfile_fault.empty()) run_parallel(processes, "STATES_parallel_runfile.sh");
  const StatesMerge merge = merge_states(processes, rows, search);
  std::vector<std::string> names = {"STATES.cc", "STATES_parallel_runfile.sh", "STATES",
                                    kStatesNetworkFile};
  for (const std::string& name : numbered_files("states_CPU", processes)) names.push_back(name);
  run_on_names("mv", existing_files(names), " module_SSODE");
  const std::string shortfall =
      runfile_fault.empty() ? merge_shortfall(merge, processes)
                            : runfile_fault +
                                  ": the search did not run; RESULTS/SteadyState_states.dat "
                                  "and RESULTS/Oscillations.dat are not written";
  if (!shortfall.empty()) {
    // No table of an earlier search is left to pass for this one's.
    for (const char* table : {kStates, kOscillations}) std::remove(table);
    return incomplete(outcome, shortfall);
  }
  print_counts(merge.counts, search, starts);
  return outcome;
}

StatesOutcome report_every_steady_state(int starts) {
  StatesOutcome outcome;
  const CircuitCensus census = find_circuits();
  if (!search_runs(census, starts)) outcome.note = no_search_note(census);
  if (!std::ifstream("module_SSODE/STATES").good()) return outcome;
  StatesCounts counts;
  std::ifstream states(kStates), oscillations(kOscillations);
  if (!oscillations || (!states && outcome.note.empty()))
    return incomplete(outcome, std::string(oscillations ? kStates : kOscillations) +
                                   " is missing: the stopped run's search did not end whole");
  std::string line;
  // the header lines
  std::getline(states, line);
  std::getline(oscillations, line);
  // A row's states are numbered from 1: each row with a second state is multistable.
  for (std::int64_t row = 0, state = 0; std::getline(states, line);)
    if (std::sscanf(line.c_str(), "%" SCNd64 "\t%" SCNd64, &row, &state) == 2 && state == 2)
      ++counts.multistable;
  // a measured period leaves the note, the last field, empty
  for (; std::getline(oscillations, line);) {
    if (line.empty()) continue;
    ++counts.oscillating;
    if (line.back() != '\t') ++counts.unmeasured;
  }
  // the capped rows from the processes' own lines "r C", filed beside the program
  std::vector<std::int64_t> capped;
  for (int k = 1;; ++k) {
    std::ifstream process("module_SSODE/states_CPU" + std::to_string(k));
    if (!process) break;
    for (std::string answer; std::getline(process, answer);)
      if (answer.size() > 2 && answer.compare(answer.size() - 2, 2, " C") == 0)
        capped.push_back(std::stoll(answer) + 1);
  }
  std::sort(capped.begin(), capped.end());
  counts.capped = static_cast<std::int64_t>(capped.size());
  capped.resize(std::min(capped.size(), kFirstCappedRows));
  counts.first_capped = capped;
  print_counts(counts, outcome.note.empty(), starts);
  return outcome;
}

std::vector<std::string> states_working_files(long long cpus) {
  std::vector<std::string> names = {"STATES.cc", "STATES", kStatesNetworkFile,
                                    "STATES_parallel_runfile.sh",
                                    "STATES_parallel_runfile.sh.part"};
  for (const std::string& name : numbered_files("states_CPU", cpus)) names.push_back(name);
  return names;
}
