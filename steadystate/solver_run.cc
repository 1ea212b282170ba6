#include "steadystate/solver_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "design/design.h"
#include "network/expand.h"
#include "network/tables.h"
#include "runner/launch_limits.h"
#include "runner/progress.h"
#include "runner/shell.h"
#include "runner/working_files.h"
#include "steadystate/param_blocks.h"
#include "steadystate/prebuilt_solver.h"
#include "steadystate/sample_blocks.h"
#include "steadystate/solver_check.h"
#include "steadystate/solver_progress.h"

const char* const kParallelRunfileName = "SSODE_parallel_runfile.sh";
const char* const kRemainingRunfileName = "SSODE_remaining_runfile.sh";
const char* const kRemainingBlockPrefix = "RemainingBlock_CPU";

namespace {

// The script every process runs: mpirun gives process k (rank k-1) its rank in
// OMPI_COMM_WORLD_RANK; line 4 stores the variable's name, which the
// arithmetic expansion then evaluates.
const char* const kParallelRunfile[] = {
    "#! /bin/bash",
    "",
    "# # #  mpirun -np #CPU sh OpenMPI_run.sh",
    "rank=OMPI_COMM_WORLD_RANK",
    "index=$(($rank + 1))",
    "",
    "inputName=\"ParameterBlock_CPU$index\"",
    "outputName=\"results_CPU$index\"",
    "./SSODE $inputName > $outputName",
    "",
};

// The same for a screen whose blocks are streamed: process k reads the sets of block k from the
// enumeration as it writes them, and no block is written.
const char* const kStreamedRunfile[] = {
    "#! /bin/bash",
    "",
    "# # #  mpirun -np #CPU sh SSODE_parallel_runfile.sh",
    "rank=OMPI_COMM_WORLD_RANK",
    "index=$(($rank + 1))",
    "",
    "outputName=\"results_CPU$index\"",
    "@stream@ | ./SSODE /dev/stdin > $outputName",
    "",
};

// The same for a resumed run: a process whose block is solved has no remaining block.
const char* const kRemainingRunfile[] = {
    "#! /bin/bash",
    "",
    "# # #  mpirun -np #CPU sh SSODE_remaining_runfile.sh",
    "rank=OMPI_COMM_WORLD_RANK",
    "index=$(($rank + 1))",
    "",
    "inputName=\"RemainingBlock_CPU$index\"",
    "outputName=\"results_CPU$index\"",
    "if [ -f $inputName ]; then ./SSODE $inputName >> $outputName; fi",
    "",
};

const char* const kUnsettledWarning[] = {
    "WARNING: There are certain parameter sets for which no steady-state solution could be found "
    "in a reasonable time.",
    "Currently, in the result-file (RESULTS/SteadyState.dat), such parameter combination is "
    "represented but without corresponding steady-state values (columns filled with 0).",
    "The workflow continues anyway, be aware of the problem ! ",
    "",
};

// The module's scripts and programs, filed after the numbered blocks and results. A sampled
// design has no enumeration script: its design table goes with the results.
const char* const kFileScripts[] = {
    "mv SSODE SSODE.cc SSODE_parallel_runfile.sh module_SSODE",
};

}  // namespace

void write_SSODE_parallel_runfile() {
  finish_enumeration();
  if (blocks_streamed()) {
    std::string text;
    for (const char* line : kStreamedRunfile) text += std::string(line) + "\n";
    std::ofstream script(kParallelRunfileName, std::ios::trunc);
    script << expand(text, {{"stream", block_stream_command("$index")}});
    return;
  }
  // With more processes than sets the split leaves the last processes without a block: an
  // empty one lets them end quietly, where a missing one makes each print a warning.
  // Only for a launch that will start: the CPU count may be far beyond any.
  const long long blocks = launch_fits(number_of_CPUs) ? number_of_CPUs : 0;
  for (long long k = 1; k <= blocks; ++k) {
    const std::string block = "ParameterBlock_CPU" + std::to_string(k);
    const int fd = open(block.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
    if (fd >= 0) close(fd);
  }
  std::ofstream script(kParallelRunfileName, std::ios::trunc);
  for (const char* line : kParallelRunfile) script << line << "\n";
}

void write_SSODE_remaining_runfile() {
  // The stopped run's design table went with RESULTS; the sets are the same.
  if (SCREEN_DESIGN.sampled) start_sample_design();
  std::ofstream script(kRemainingRunfileName, std::ios::trunc);
  for (const char* line : kRemainingRunfile) script << line << "\n";
}

void announce_SSODE() {
  std::cout << "* Calculate steady-state activities *" << std::endl;
  std::cout << "  executing SSODE module " << std::endl;
}

namespace {

void launch_solvers(const std::string& runfile) {
  announce_SSODE();
  if (!launch_can_start(number_of_CPUs)) return;
  run_parallel(number_of_CPUs, runfile, steady_state_progress(number_of_CPUs));
  erase_progress_line();
}

}  // namespace

void execute_SSODE() { launch_solvers(kParallelRunfileName); }

void execute_remaining_SSODE() { launch_solvers(kRemainingRunfileName); }

void warn_if_unsettled(std::int64_t oscillating, std::int64_t without, std::int64_t unstable) {
  if (!std::ifstream("uncomplete_runs.par").good()) return;
  // Sets that oscillate or end on an unstable point have no stable steady state there: it is
  // not the solver's time that failed.
  if (oscillating + unstable > 0) {
    const std::int64_t others = without - oscillating - unstable;
    std::vector<std::string> parts;
    if (oscillating > 0)
      parts.push_back(std::to_string(oscillating) + " of them oscillate" +
                      (oscillating == 1 ? "s" : ""));
    if (unstable > 0)
      parts.push_back(std::to_string(unstable) + (parts.empty() ? " of them" : "") +
                      (unstable == 1 ? " ends" : " end") + " on an unstable point");
    if (others > 0)
      parts.push_back(std::to_string(others) + (others == 1 ? " other has" : " others have") +
                      " no stable steady state the check found");
    std::cout << (unstable > 0 ? "WARNING: There are certain parameter sets whose trajectory "
                                 "from zero reaches no stable steady state: "
                               : "WARNING: There are certain parameter sets for which no "
                                 "steady-state solution exists: ");
    for (std::size_t k = 0; k < parts.size(); ++k) std::cout << (k > 0 ? ", " : "") << parts[k];
    std::cout << " (RESULTS/SteadyState_status.dat says which)." << std::endl;
    for (std::size_t k = 1; k < std::size(kUnsettledWarning); ++k)
      std::cout << kUnsettledWarning[k] << std::endl;
    return;
  }
  for (const char* line : kUnsettledWarning) std::cout << line << std::endl;
}

// Only the run's own blocks and results are collected and filed: a file of the user whose name
// begins the same way stays where it is and out of the table. The table keeps the order of
// the shell's sort of the names (results_CPU1, results_CPU10, …, results_CPU2, …).
void cleanup_SSODE() {
  if (SCREEN_DESIGN.sampled) finish_sample_design();
  std::vector<std::string> commands = {"mkdir module_SSODE", "mkdir RESULTS"};
  const auto add = [&commands](const std::vector<std::string>& more) {
    commands.insert(commands.end(), more.begin(), more.end());
  };
  add(concatenation_into(numbered_files("results_CPU", number_of_CPUs), "RESULTS/SteadyState.dat"));
  commands.push_back("mv resultmap.txt RESULTS");
  add(commands_on_names("mv", numbered_files("ParameterBlock_CPU", number_of_CPUs),
                        " module_SSODE"));
  add(commands_on_names("mv", numbered_files("results_CPU", number_of_CPUs), " module_SSODE"));
  commands.push_back(SCREEN_DESIGN.sampled ? std::string("mv ") + kSampleDesignFile + " RESULTS"
                                           : "mv make_param_blocks.sh module_SSODE");
  add({std::begin(kFileScripts), std::end(kFileScripts)});
  if (std::ifstream(kSolverNetworkFile).good())
    commands.push_back(std::string("mv ") + kSolverNetworkFile + " module_SSODE");
  run_commands(commands);
}

std::vector<std::string> steady_state_working_files(long long cpus) {
  std::vector<std::string> names = {
      "make_param_blocks.sh",
      kSampleDesignFile,
      "WholeParameterBlock",
      "SSODE.cc",
      "SSODE",
      kSolverNetworkFile,
      "tmp_compiler_complains",
      "SSODE_parallel_runfile.sh",
      kRemainingRunfileName,
      "uncomplete_runs.par",
  };
  for (const char* prefix : {"ParameterBlock_CPU", "results_CPU", kRemainingBlockPrefix})
    for (const std::string& name : numbered_files(prefix, cpus)) names.push_back(name);
  return names;
}

bool report_SSODE() {
  const std::string shortfall = steady_state_shortfall();
  std::cout << (shortfall.empty() ? "  -> done" : "  -> incomplete: " + shortfall) << std::endl;
  std::cout << std::endl;
  return shortfall.empty();
}

bool recheck_SSODE(const std::string& row_check_shortfall) {
  const std::string shortfall = steady_state_shortfall();
  if (shortfall.empty() && row_check_shortfall.empty()) return true;
  for (const std::string& what : {row_check_shortfall, shortfall})
    if (!what.empty())
      std::cout << "  -> incomplete after the check of the rows: " << what << std::endl;
  std::cout << std::endl;
  return false;
}
