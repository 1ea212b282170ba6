#include "steadystate/solver_run.h"

#include <fstream>
#include <iostream>
#include <string>

#include "network/tables.h"
#include "run/progress.h"
#include "run/shell.h"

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

const char* const kUnsettledWarning[] = {
    "WARNING: There are certain parameter sets for which no steady-state solution could be found "
    "in a reasonable time.",
    "Currently, in the result-file (RESULTS/SteadyState.dat), such parameter combination is "
    "represented but without corresponding steady-state values (columns filled with 0).",
    "The workflow continues anyway, be aware of the problem ! ",
    "",
};

const char* const kCollect[] = {
    "mkdir module_SSODE",
    "mkdir RESULTS",
    "cat results_CPU* > RESULTS/SteadyState.dat",
    "mv resultmap.txt RESULTS",
    "mv ParameterBlock_CPU* module_SSODE",
    "mv results_CPU* module_SSODE",
    "mv make_param_blocks.sh module_SSODE",
    "mv WholeParameterBlock module_SSODE",
    "mv SSODE* module_SSODE",
};

}  // namespace

void write_SSODE_parallel_runfile() {
  run_command("sh make_param_blocks.sh");
  std::ofstream script("SSODE_parallel_runfile.sh", std::ios::trunc);
  for (const char* line : kParallelRunfile) script << line << "\n";
}

void execute_SSODE() {
  std::cout << "* Calculate steady-state activities *" << std::endl;
  std::cout << "  executing SSODE module " << std::endl;
  run_launch("mpirun -np " + std::to_string(number_of_CPUs) + " sh SSODE_parallel_runfile.sh",
             steady_state_progress(number_of_CPUs));
  erase_progress_line();
  std::cout << "  -> done" << std::endl;
  std::cout << std::endl;
  if (!std::ifstream("uncomplete_runs.par").good()) return;
  for (const char* line : kUnsettledWarning) std::cout << line << std::endl;
}

void cleanup_SSODE() {
  for (const char* command : kCollect) run_command(command);
}
