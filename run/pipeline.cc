#include "run/pipeline.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "diagram/graphviz.h"
#include "network/checks.h"
#include "network/columns.h"
#include "network/exit_status.h"
#include "network/reader.h"
#include "network/refusal.h"
#include "network/tables.h"
#include "pca/analysis.h"
#include "pca/extract.h"
#include "resultmap/resultmap.h"
#include "run/directory_lock.h"
#include "run/input_guard.h"
#include "run/preflight.h"
#include "runner/interruption.h"
#include "runner/output.h"
#include "runner/shell.h"
#include "runner/working_files.h"
#include "sensitivity/sens_run.h"
#include "sensitivity/sens_source.h"
#include "steadystate/circuits.h"
#include "steadystate/param_blocks.h"
#include "steadystate/rowcheck_run.h"
#include "steadystate/rowcheck_source.h"
#include "steadystate/solver_run.h"
#include "steadystate/solver_source.h"

namespace {

void print_prompt() {
  const char* const lines[] = {
      "---------------------",
      "---------------------",
      "---------------------",
      "",
      "If conditions & parallelization are ok -> execute (E)",
      "Otherwise reset up the input file -> reset (R)",
      "",
      "(E / R)",
      "",
  };
  for (const char* line : lines) std::cout << line << std::endl;
}

// Every module runs, also after an incomplete one; the run ends with the status of the first
// incomplete module, or 0.
int run_modules() {
  int status = 0;
  const auto note = [&status](bool complete, int incomplete_status) {
    if (!complete && status == 0) status = incomplete_status;
  };
  initial_cleaning();
  write_runfile_SSODE();
  start_SENS();  // compiles while the solver compiles
  start_SSCHECK();
  write_SSODE();
  finish_SENS();
  finish_SSCHECK();
  write_SSODE_parallel_runfile();
  execute_SSODE();
  cleanup_SSODE();
  note(report_SSODE(), exit_status::kSteadyStateIncomplete);
  check_steady_states();
  note(recheck_SSODE(), exit_status::kSteadyStateIncomplete);
  write_SENS_parallel_runfile();
  execute_SENS();
  cleanup_SENS();
  note(report_SENS(), exit_status::kSensitivityIncomplete);
  extract_PCA_data();
  write_runfile_PCA();
  execute_PCA();
  cleanup_PCA();
  note(report_PCA(), exit_status::kPCAIncomplete);
  remove_marker();
  return status;
}

// Removes, by name, every working file that a run which ended early may have left.
void remove_interrupted_run() {
  MarkedRun run;
  if (!read_marker(&run)) return;
  std::vector<std::string> names = steady_state_working_files(run.cpus);
  for (const std::string& name : sensitivity_working_files(run.varied_indexes))
    names.push_back(name);
  for (const std::string& name : row_check_working_files(run.cpus)) names.push_back(name);
  for (const std::string& name : pca_working_files()) names.push_back(name);
  run_on_names("rm -rf", existing_files(names), "");
}

// Before anything is written for the input file: another run in this directory would share
// its working files and results.
void take_working_directory() {
  const DirectoryLock lock = lock_working_directory();
  if (lock.taken) return;
  if (!lock.fault.empty())
    refuse({"---> The lock file " + std::string(kLockFile) + " of this directory " + lock.fault +
                ": nothing written. Its owner can let you write it, or remove it while no run "
                "uses the directory.",
            ""},
           exit_status::kLockUnavailable);
  const std::string holder =
      lock.holder > 0 ? " (process " + std::to_string(lock.holder) + ")" : "";
  std::cout << "---> Another run" << holder
            << " is using this directory: nothing written, run again when it has ended" << std::endl
            << std::endl;
  std::exit(exit_status::kDirectoryInUse);
}

}  // namespace

void initial_cleaning() {
  remove_interrupted_run();
  run_command(std::string("ls | grep module_ | wc | awk '{print $1}' > ") + kCleaningCountFile);
  int entries = 0;
  std::ifstream count(kCleaningCountFile);
  // A file without a number counts as a previous run: cleaning too much is harmless.
  if (!(count >> entries)) entries = 1;
  count.close();
  if (entries != 0)
    run_command(std::string("rm -r module_SSODE module_SENS module_PCA RESULTS ") +
                kCleaningCountFile);
  // From here until the modules' last step the next run would have files to clean.
  mark_run_begun({number_of_CPUs, varied_parameter_indexes()});
}

int workinghorse(std::string input_path, std::optional<int> cpus) {
  catch_interruptions();
  follow_stdout_to_stderr_when_closed();
  // A refused input is printed here and ends the run before anything is written.
  if (Refused refused = load_network(input_path)) refuse(*refused);
  // Before the listing: the refusal is the one thing said.
  if (Refused refused = check_input_is_not_among(input_path, names_a_run_writes_or_removes()))
    refuse(*refused);
  print_network_listing(std::cout);
  // Whether the network can have several steady states or oscillate at all.
  std::cout << circuits_line(find_circuits()) << std::endl << std::endl;
  if (cpus) number_of_CPUs = *cpus;
  if (Refused refused = check_input()) refuse(*refused);
  if (Refused refused = check_enumeration_command_line()) refuse(*refused);
  calculate_complexity();
  take_working_directory();
  write_resultmap();
  print_prompt();
  write_graphviz_file();
  make_graphviz_network();

  std::string answer;
  std::cin >> answer;
  if (interruption_received() != 0) stop_interrupted(interruption_received());
  if (answer == "R" || answer == "r") {
    std::cout << "---> Modify the input file and re-run" << std::endl << std::endl;
    std::exit(exit_status::kAnswerR);
  }
  if (answer != "E" && answer != "e") {
    std::cout << "---> No valid answer, exiting" << std::endl << std::endl;
    std::exit(exit_status::kNoValidAnswer);
  }
  // Nothing is written or started when a check fails.
  if (Refused refused = check_programs_and_directory()) refuse(*refused);
  if (Refused refused = check_screen_fits()) refuse(*refused);
  std::cout << "---> Job launched, calculating..." << std::endl << std::endl;
  return run_modules();
}
