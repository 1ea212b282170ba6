#include "sensitivity/sens_run.h"

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "network/columns.h"
#include "network/expand.h"
#include "network/format.h"
#include "network/tables.h"
#include "runner/launch_limits.h"
#include "runner/progress.h"
#include "runner/shell.h"
#include "runner/working_files.h"
#include "sensitivity/sens_check.h"
#include "sensitivity/sens_progress.h"

namespace {

// The script every parallel process runs: the process of rank r takes the varied parameters
// k = r + 1, r + 1 + size, ... (size the number of processes, at most the CPU count) and runs
// SENS for each one's parameter index on @threads@ threads, so that the processes together use
// every CPU whatever the number of varied parameters. @varied_parameters@ stands for the lines
// "variedParameter_«k»=«p»", @last@ for the number of varied parameters. The one backslash
// delays the expansion of $variedParameter_«index» to the eval.
const char kRunScript[] = R"SH(#! /bin/bash

# # #  mpirun -np #CPU sh OpenMPI_run.sh
rank=OMPI_COMM_WORLD_RANK
index=$(($rank + 1))
@varied_parameters@
last=@last@

while [ $index -le $last ]; do
eval variedParameter=\$variedParameter_$index

inputName=RESULTS/SteadyState.dat
outputName=tmp_sensitivities_par$variedParameter
./SENS varied_params.par $inputName $variedParameter @threads@  >  $outputName  
index=$(($index + $OMPI_COMM_WORLD_SIZE))
done

)SH";

// The module's programs and scripts, filed after the table is collected.
const char* const kFileCommands[] = {
    "mkdir module_SENS",
    "mv SENS SENS.cc SENS_parallel_runfile.sh module_SENS",
    "mv varied_params.par module_SENS",
};

// The steady-state table as the program sorts it for one varied parameter.
std::string sorted_table_of(std::size_t index) {
  return "tmp_Results_Parameters_SteadyState_sorted_par" + std::to_string(index) + ".dat";
}

// "variedParameter_«k»=«p»" for every parameter index, k counted from 1.
std::vector<std::string> varied_parameter_lines(const std::vector<std::size_t>& indexes) {
  std::vector<std::string> lines;
  for (std::size_t p : indexes)
    lines.push_back("variedParameter_" + std::to_string(lines.size() + 1) + "=" +
                    std::to_string(p));
  return lines;
}

// Element `element` (0 start, 1 step, 2 stop) of every parameter's range, each after a space.
std::string range_line(std::size_t element) {
  std::string line;
  for (const ColumnParameter& parameter : parameters_in_column_order())
    line += " " + format_double((*parameter.range)[element]);
  return line;
}

// Never more processes at once than CPUs: the allocation may hold no more slots.
int sensitivity_processes(int varied) { return std::max(1, std::min(number_of_CPUs, varied)); }

// The threads of each process: the CPUs shared out over the processes, rounded up.
int sensitivity_threads(int varied) {
  const int processes = sensitivity_processes(varied);
  return std::max(1, (number_of_CPUs + processes - 1) / processes);
}

}  // namespace

std::string results_of(std::size_t index) {
  return "tmp_sensitivities_par" + std::to_string(index);
}

void write_SENS_parallel_runfile() { write_SENS_runfile_for(varied_parameter_indexes()); }

void write_SENS_runfile_for(const std::vector<std::size_t>& indexes) {
  const int varied = static_cast<int>(indexes.size());
  std::ofstream script("SENS_parallel_runfile.sh", std::ios::trunc);
  script << expand(kRunScript, {{"varied_parameters", join(varied_parameter_lines(indexes))},
                                {"last", std::to_string(varied)},
                                {"threads", std::to_string(sensitivity_threads(varied))}});
  script.close();

  std::ofstream ranges("varied_params.par", std::ios::trunc);
  for (std::size_t element = 0; element < 3; ++element) ranges << range_line(element) << "\n";
}

void announce_SENS() {
  std::cout << "* Compute sensitivity analysis *" << std::endl;
  std::cout << "  executing SENS module " << std::endl;
}

void execute_SENS() {
  announce_SENS();
  // With no varied parameter mpirun -np 0 would start one process per slot, each without a
  // parameter, and their greetings would land in the results.
  if (counter_sensitivity_threads <= 0) return;
  const int processes = sensitivity_processes(counter_sensitivity_threads);
  if (!launch_can_start(processes)) return;
  std::vector<std::string> index_texts;
  for (std::size_t p : varied_parameter_indexes()) index_texts.push_back(std::to_string(p));
  run_launch("mpirun -np " + std::to_string(processes) + " sh SENS_parallel_runfile.sh",
             sensitivity_progress(index_texts));
  erase_progress_line();
}

// The results in ascending parameter index, the order the processes have. The count file of
// the initial cleaning, when the cleaning left it, goes with the module's temporary files.
void cleanup_SENS() {
  std::vector<std::string> results;
  std::vector<std::string> temporary;
  for (std::size_t index : varied_parameter_indexes()) {
    results.push_back(results_of(index));
    temporary.push_back(sorted_table_of(index));
  }
  concatenate_into(existing_files(results), "RESULTS/Sensitivity.dat");
  for (const char* command : kFileCommands) run_command(command);
  temporary.insert(temporary.begin(), results.begin(), results.end());
  temporary.push_back(kCleaningCountFile);
  run_on_names("mv", existing_files(temporary), " module_SENS");
}

std::vector<std::string> sensitivity_working_files(const std::vector<std::size_t>& indexes) {
  std::vector<std::string> names = {"SENS.cc", "SENS", "SENS_parallel_runfile.sh",
                                    "varied_params.par"};
  for (std::size_t index : indexes) {
    names.push_back(results_of(index));
    names.push_back(sorted_table_of(index));
  }
  return names;
}

bool report_SENS() {
  const std::string shortfall = sensitivity_shortfall();
  std::cout << (shortfall.empty() ? "  -> done" : "  -> incomplete: " + shortfall) << std::endl;
  std::cout << std::endl;
  return shortfall.empty();
}
