#include "sensitivity/sens_run.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "design/design.h"
#include "design/sample_points.h"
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

const char kCollectedTable[] = "RESULTS/Sensitivity.dat";

// The script of the one process: SENS for every varied parameter in ascending index,
// @indexes@ the list "p1,p2,...", on the run's CPUs as threads but no more than the cores of the
// host it runs on. The lines go straight to the end of the collected table, and SENS records
// the table's length once each parameter's lines are written. @pairs@ names, for a sampled
// design, the file of its pairs (A_j, AB_i,j); it is empty for the grid.
const char kRunScript[] = R"SH(#! /bin/bash

# # #  mpirun -np 1 sh SENS_parallel_runfile.sh
threads=@threads@
cores=$(nproc)
if [ "$cores" -lt "$threads" ]; then threads=$cores; fi

inputName=RESULTS/SteadyState.dat
outputName=RESULTS/Sensitivity.dat
./SENS varied_params.par $inputName @indexes@ $threads @record@@pairs@  >>  $outputName

)SH";

// The module's programs and scripts, filed after the table is collected.
const char* const kFileCommands[] = {
    "mkdir module_SENS",
    "mv SENS SENS.cc SENS_parallel_runfile.sh module_SENS",
    "mv varied_params.par module_SENS",
};

// A sampled design's pairs: per line of the steady-state table, its base point and the
// parameter index its row AB took from B (-1 for the point's A, -2 for every other row).
const char kSamplePairs[] = "sample_pairs.par";

void write_sample_pairs() {
  const std::vector<Factor> factors = design_factors();
  const SampleLayout layout{SCREEN_DESIGN.points, factors.size(), SCREEN_DESIGN.second_order};
  const auto m = static_cast<std::int64_t>(layout.matrices());
  std::string text;
  for (std::int64_t n : conditions_in_table_order(layout.conditions(), number_of_CPUs)) {
    const auto matrix = static_cast<std::size_t>(n % m);
    long long changed = -2;
    if (matrix == kMatrixA) changed = -1;
    if (matrix >= matrix_AB(0) && matrix < matrix_AB(factors.size()))
      changed = static_cast<long long>(factors[matrix - matrix_AB(0)].column);
    text += std::to_string(n / m + 1) + " " + std::to_string(changed) + "\n";
  }
  std::ofstream(kSamplePairs, std::ios::binary | std::ios::trunc) << text;
}

// The steady-state table as the program sorts it for one varied parameter.
std::string sorted_table_of(std::size_t index) {
  return "tmp_Results_Parameters_SteadyState_sorted_par" + std::to_string(index) + ".dat";
}

// "p1,p2,...".
std::string index_list(const std::vector<std::size_t>& indexes) {
  std::string list;
  for (std::size_t p : indexes) list += (list.empty() ? "" : ",") + std::to_string(p);
  return list;
}

// Element `element` (0 start, 1 step, 2 stop) of every parameter's range, each after a space.
std::string range_line(std::size_t element) {
  std::string line;
  for (const ColumnParameter& parameter : parameters_in_column_order())
    line += " " + format_double((*parameter.range)[element]);
  return line;
}

}  // namespace

void write_SENS_parallel_runfile() {
  write_SENS_runfile_for(varied_parameter_indexes());
  // A fresh run's collected table starts empty; a resumed run's keeps its whole tables.
  run_command(std::string(": > ") + kCollectedTable);
  std::remove(kSensitivityRecord);
}

void write_SENS_runfile_for(const std::vector<std::size_t>& indexes) {
  std::ofstream script("SENS_parallel_runfile.sh", std::ios::trunc);
  script << expand(kRunScript,
                   {{"indexes", index_list(indexes)},
                    {"threads", std::to_string(std::max(1, number_of_CPUs))},
                    {"record", kSensitivityRecord},
                    {"pairs", SCREEN_DESIGN.sampled ? std::string(" ") + kSamplePairs : ""}});
  script.close();

  if (SCREEN_DESIGN.sampled) write_sample_pairs();
  std::ofstream ranges("varied_params.par", std::ios::trunc);
  for (std::size_t element = 0; element < 3; ++element) ranges << range_line(element) << "\n";
}

void announce_SENS() {
  std::cout << "* Compute sensitivity analysis *" << std::endl;
  std::cout << "  executing SENS module " << std::endl;
}

void execute_SENS() {
  announce_SENS();
  // With no varied parameter there is nothing to compute: the collected table stays empty.
  if (counter_sensitivity_threads <= 0) return;
  if (!launch_can_start(1)) return;
  std::vector<std::string> index_texts;
  for (std::size_t p : varied_parameter_indexes()) index_texts.push_back(std::to_string(p));
  run_parallel(1, "SENS_parallel_runfile.sh", sensitivity_progress(index_texts));
  erase_progress_line();
}

// The collected table is written already. The count file of the initial cleaning, when the
// cleaning left it, goes with the module's temporary files.
void cleanup_SENS() {
  // Without a varied parameter, or a launch, the table is empty.
  std::ofstream(kCollectedTable, std::ios::app).close();
  std::vector<std::string> temporary = {kSensitivityRecord, kSamplePairs};
  for (std::size_t index : varied_parameter_indexes()) temporary.push_back(sorted_table_of(index));
  temporary.push_back(kCleaningCountFile);
  std::vector<std::string> commands(std::begin(kFileCommands), std::end(kFileCommands));
  for (const std::string& command :
       commands_on_names("mv", existing_files(temporary), " module_SENS"))
    commands.push_back(command);
  run_commands(commands);
}

std::vector<std::string> sensitivity_working_files(const std::vector<std::size_t>& indexes) {
  std::vector<std::string> names = {
      "SENS.cc",          "SENS",      "SENS_parallel_runfile.sh", "varied_params.par",
      kSensitivityRecord, kSamplePairs};
  for (std::size_t index : indexes) names.push_back(sorted_table_of(index));
  return names;
}

bool report_SENS() {
  const std::string shortfall = sensitivity_shortfall();
  std::cout << (shortfall.empty() ? "  -> done" : "  -> incomplete: " + shortfall) << std::endl;
  std::cout << std::endl;
  return shortfall.empty();
}
