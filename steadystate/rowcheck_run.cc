#include "steadystate/rowcheck_run.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>

#include "network/tables.h"
#include "runner/progress.h"
#include "runner/shell.h"
#include "runner/working_files.h"
#include "steadystate/rowcheck_merge.h"
#include "steadystate/rowcheck_source.h"
#include "steadystate/solver_progress.h"
#include "steadystate/solver_run.h"

namespace {

// Process k (rank k-1) takes the rows r with r % processes == k-1, so that
// the failed rows, which gather where a parameter is large, are shared.
const char kRunfileTemplate[] =
    "#! /bin/bash\n"
    "\n"
    "# # #  mpirun -np #CPU sh SSCHECK_parallel_runfile.sh\n"
    "rank=$((OMPI_COMM_WORLD_RANK))\n"
    "./SSCHECK RESULTS/SteadyState.dat $rank @processes@ > checked_CPU$(($rank + 1))\n";

std::int64_t table_rows() {
  std::ifstream table("RESULTS/SteadyState.dat");
  std::int64_t rows = 0;
  std::string row;
  while (std::getline(table, row)) ++rows;
  return rows;
}

void write_runfile(int processes) {
  std::string text = kRunfileTemplate;
  const std::string marker = "@processes@";
  text.replace(text.find(marker), marker.size(), std::to_string(processes));
  std::ofstream("SSCHECK_parallel_runfile.sh", std::ios::trunc) << text;
}

// The check's own files, by name, into module_SSODE.
void file_products(int processes) {
  std::vector<std::string> names = {"SSCHECK.cc", "SSCHECK_parallel_runfile.sh", "SSCHECK"};
  for (const std::string& name : numbered_files("checked_CPU", processes)) names.push_back(name);
  run_on_names("mv", existing_files(names), " module_SSODE");
}

void print_counts(const RowCheckCounts& counts) {
  if (counts.solved + counts.left > 0) {
    std::cout << "Steady states: " << counts.settled << " settled by the first pass, "
              << counts.solved << " solved again, " << counts.left
              << " without a steady state (RESULTS/SteadyState_status.dat)" << std::endl;
    std::cout << std::endl;
  }
  warn_if_unsettled();
}

}  // namespace

void report_checked_rows() {
  RowCheckCounts counts;
  std::ifstream status("RESULTS/SteadyState_status.dat");
  std::ifstream table("RESULTS/SteadyState.dat");
  std::string verdict, row;
  while (std::getline(status, verdict)) {
    std::getline(table, row);
    const std::string outcome = verdict.substr(0, verdict.find(' '));
    if (outcome == "settled")
      ++counts.settled;
    else if (outcome == "solved-again")
      ++counts.solved;
    // An unchecked row counts as the merge counted it: without a steady state when all zero.
    else if (outcome != "unchecked" || all_zero_state(row))
      ++counts.left;
    else
      ++counts.settled;
  }
  print_counts(counts);
}

void check_steady_states() {
  if (!std::ifstream("RESULTS/SteadyState.dat").good()) return;
  const std::int64_t rows = table_rows();
  int processes = 0;
  if (rows > 0) {
    processes = static_cast<int>(std::min<std::int64_t>(std::max(number_of_CPUs, 1), rows));
    // compiled beside the solver when the pipeline runs
    if (!std::ifstream("SSCHECK").good()) write_SSCHECK();
    write_runfile(processes);
    run_launch("mpirun -np " + std::to_string(processes) + " sh SSCHECK_parallel_runfile.sh",
               row_check_progress(processes, rows));
    erase_progress_line();
  }
  const RowCheckCounts counts = merge_checked_rows(processes);
  if (processes > 0) file_products(processes);
  print_counts(counts);
}

std::vector<std::string> row_check_working_files(long long cpus) {
  std::vector<std::string> names = {"SSCHECK.cc", "SSCHECK", "SSCHECK_parallel_runfile.sh"};
  for (const std::string& name : numbered_files("checked_CPU", cpus)) names.push_back(name);
  return names;
}
