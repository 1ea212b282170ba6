#include "steadystate/rowcheck_run.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "network/message_text.h"
#include "network/result_tables.h"
#include "network/tables.h"
#include "runner/line_scan.h"
#include "runner/progress.h"
#include "runner/replacing_file.h"
#include "runner/shell.h"
#include "runner/working_files.h"
#include "steadystate/network_file.h"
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

// A table of at most this many rows is checked by processes started here: the launcher's own
// start would be most of the check's time. A larger one goes through the launcher, which may
// spread its processes over the machines of an allocation.
constexpr std::int64_t kRowsCheckedHere = 10000;

std::int64_t table_rows() {
  std::ifstream table("RESULTS/SteadyState.dat");
  std::int64_t rows = 0;
  std::string row;
  while (std::getline(table, row)) ++rows;
  return rows;
}

// Empty, or why the run script could not be written.
std::string write_runfile(int processes) {
  std::string text = kRunfileTemplate;
  const std::string marker = "@processes@";
  text.replace(text.find(marker), marker.size(), std::to_string(processes));
  return write_replacing("SSCHECK_parallel_runfile.sh", text);
}

// "«n» rows of RESULTS/SteadyState.dat not checked (…): «why»".
std::string not_checked(std::int64_t rows, const std::string& why) {
  return std::to_string(rows) + (rows == 1 ? " row" : " rows") +
         " of RESULTS/SteadyState.dat not checked (unchecked in "
         "RESULTS/SteadyState_status.dat): " +
         why;
}

// Why rows stayed unchecked: the program, the processes, or the rows themselves.
std::string unchecked_shortfall(const RowCheckMerge& merge, int processes, bool built,
                                const std::string& runfile_fault) {
  std::string why;
  if (!built)
    why = "the check program SSCHECK was not built: see the messages above";
  else if (!runfile_fault.empty())
    why = runfile_fault;
  else if (!merge.unfinished.empty())
    why = std::string(merge.unfinished.size() > 1 ? "the check processes " : "the check process ") +
          listed(merge.unfinished) + " of " + std::to_string(processes) +
          " did not end normally: see the messages above";
  else
    why = "the check could not read them: see the messages above";
  return not_checked(merge.counts.unchecked, why);
}

// The check's own files, by name, into module_SSODE.
void file_products(int processes) {
  std::vector<std::string> names = {"SSCHECK.cc", "SSCHECK_parallel_runfile.sh", "SSCHECK",
                                    kCheckNetworkFile};
  for (const std::string& name : numbered_files("checked_CPU", processes)) names.push_back(name);
  run_on_names("mv", existing_files(names), " module_SSODE");
}

void print_counts(const RowCheckCounts& counts) {
  if (counts.solved + counts.left + counts.unchecked > 0) {
    std::cout << "Steady states: " << counts.settled << " settled by the first pass, "
              << counts.solved << " solved again, " << counts.left << " without a steady state"
              << (counts.unchecked > 0 ? ", " + std::to_string(counts.unchecked) + " not checked"
                                       : "")
              << " (RESULTS/SteadyState_status.dat)" << std::endl;
    std::cout << std::endl;
  }
  warn_if_unsettled(counts.oscillating, counts.left, counts.unstable);
}

}  // namespace

std::string report_checked_rows() {
  RowCheckCounts counts;
  std::ifstream status("RESULTS/SteadyState_status.dat");
  std::string verdict;
  StatusLine line;
  while (std::getline(status, verdict)) {
    if (!read_status_line(verdict, &line)) continue;
    const std::string& outcome = line.status;
    if (outcome == "settled")
      ++counts.settled;
    else if (outcome == "solved-again")
      ++counts.solved;
    else if (outcome == "unchecked")
      ++counts.unchecked;
    else
      ++counts.left;
    if (outcome == "oscillation") ++counts.oscillating;
    if (outcome == "unstable-point") ++counts.unstable;
  }
  print_counts(counts);
  if (counts.unchecked == 0) return "";
  return not_checked(counts.unchecked, "the check of the run that was resumed did not check them");
}

std::string check_steady_states() {
  if (!std::ifstream("RESULTS/SteadyState.dat").good()) return "";
  const std::int64_t rows = table_rows();
  int processes = 0;
  bool built = true;
  std::string runfile_fault;
  if (rows > 0) {
    processes = static_cast<int>(std::min<std::int64_t>(std::max(number_of_CPUs, 1), rows));
    // compiled beside the solver when the pipeline runs
    if (!std::ifstream("SSCHECK").good()) write_SSCHECK();
    built = is_executable_file("SSCHECK");
    runfile_fault = write_runfile(processes);
    if (built && runfile_fault.empty()) {
      if (rows <= kRowsCheckedHere)
        run_here(processes, "SSCHECK_parallel_runfile.sh", row_check_progress(processes, rows));
      else
        run_parallel(processes, "SSCHECK_parallel_runfile.sh", row_check_progress(processes, rows));
    }
    erase_progress_line();
  }
  const RowCheckMerge merge = merge_checked_rows(processes);
  if (processes > 0) file_products(processes);
  // Nothing was replaced: the table, its warning and the first pass's list stay as they were.
  if (!merge.unwritten.empty()) {
    warn_if_unsettled();
    return merge.unwritten + ": the table and uncomplete_runs.par are the first pass's";
  }
  print_counts(merge.counts);
  if (merge.counts.unchecked == 0) return "";
  return unchecked_shortfall(merge, processes, built, runfile_fault);
}

std::vector<std::string> row_check_working_files(long long cpus) {
  std::vector<std::string> names = {"SSCHECK.cc",
                                    "SSCHECK",
                                    kCheckNetworkFile,
                                    "SSCHECK_parallel_runfile.sh",
                                    "SSCHECK_parallel_runfile.sh.part",
                                    "uncomplete_runs.par.part"};
  for (const std::string& name : numbered_files("checked_CPU", cpus)) names.push_back(name);
  return names;
}
