#include "run/pipeline.h"

#include <cstdlib>
#include <fstream>
#include <iostream>

#include "diagram/graphviz.h"
#include "network/checks.h"
#include "network/reader.h"
#include "network/tables.h"
#include "pca/analysis.h"
#include "pca/extract.h"
#include "resultmap/resultmap.h"
#include "run/interruption.h"
#include "run/shell.h"
#include "sensitivity/sens_run.h"
#include "sensitivity/sens_source.h"
#include "steadystate/param_blocks.h"
#include "steadystate/solver_run.h"
#include "steadystate/solver_source.h"

namespace {

const int kExitReset = 298343;
const int kExitNoValidAnswer = 982831;

// Everything the module steps leave in the working directory before their
// cleanup steps file it; an interrupted run may have left any of it.
const char* const kRemoveInterruptedRun =
    "rm -rf results_CPU* ParameterBlock_CPU* WholeParameterBlock make_param_blocks.sh"
    " SSODE SSODE.cc SSODE_parallel_runfile.sh uncomplete_runs.par"
    " SENS SENS.cc SENS_parallel_runfile.sh varied_params.par tmp_*"
    " PCA_SteadyState PCA_Sensitivity PCA_SteadyState.dat PCA_Sensitivity.dat dataheader.txt"
    " extract_PCA_data_ss.sh extract_PCA_data_sens.sh runfile_PCA.r run_PCA.sh";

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

void run_modules() {
  initial_cleaning();
  write_runfile_SSODE();
  start_SENS();  // compiles while the solver compiles
  write_SSODE();
  finish_SENS();
  write_SSODE_parallel_runfile();
  execute_SSODE();
  cleanup_SSODE();
  write_SENS_parallel_runfile();
  execute_SENS();
  cleanup_SENS();
  extract_PCA_data();
  write_runfile_PCA();
  execute_PCA();
  cleanup_PCA();
}

}  // namespace

void initial_cleaning() {
  if (std::ifstream(kInterruptedMarker).good()) run_command(kRemoveInterruptedRun);
  run_command("ls | grep module_ | wc | awk '{print $1}' > tmp_clean_prev_run");
  int entries = 0;
  std::ifstream count("tmp_clean_prev_run");
  // A file without a number counts as a previous run: cleaning too much is harmless.
  if (!(count >> entries)) entries = 1;
  count.close();
  if (entries != 0)
    run_command("rm -r module_SSODE module_SENS module_PCA RESULTS tmp_clean_prev_run");
}

int workinghorse(std::string input_path, std::optional<int> cpus) {
  catch_interruptions();
  reading1(input_path);
  if (cpus) number_of_CPUs = *cpus;
  input_error_check();
  calculate_complexity();
  write_resultmap();
  print_prompt();
  write_graphviz_file();
  make_graphviz_network();

  std::string answer;
  std::cin >> answer;
  if (interruption_received() != 0) stop_interrupted(interruption_received());
  if (answer == "R" || answer == "r") {
    std::cout << "---> Modify the input file and re-run" << std::endl << std::endl;
    std::exit(kExitReset);
  }
  if (answer != "E" && answer != "e") {
    std::cout << "---> No valid answer, exiting" << std::endl << std::endl;
    std::exit(kExitNoValidAnswer);
  }
  std::cout << "---> Job launched, calculating..." << std::endl << std::endl;
  run_modules();
  return 0;
}
