/*
 * Compiles the solver through the compile cache and judges the outcome by whether the error stream
 * holds any lines, not by an exit status. The size of the screen per process decides which
 * optimisation flag the command carries.
 */
#include "steadystate/compile_check.h"

#include <algorithm>
#include <fstream>
#include <iostream>

#include "network/tables.h"
#include "runner/compile_cache.h"
#include "runner/shell.h"
#include "steadystate/solver_check.h"

std::string solver_compile_command(bool optimised) {
  std::string command = str_compile_GSL;
  // The blanks are part of the match, and a command without this exact flag is returned unchanged.
  const std::size_t at = command.find(" -O2 ");
  if (!optimised && at != std::string::npos) command.replace(at, 5, " -Og ");
  return command;
}

bool solver_optimised() {
  // The max keeps the divisor at least 1; with 4 CPUs, 80000 sets just reach the threshold.
  return screened_sets() / std::max(1, number_of_CPUs) >= kOptimisedSolverFromSetsPerProcess;
}

void compile_and_check_SSODE(const std::string& key_text) {
  const std::string command = solver_compile_command(solver_optimised());
  run_command(through_compile_cache(command, key_text, "SSODE") + " 2> compiler_complains");
  run_command("wc compiler_complains | awk '{print $1}'>tmp_compiler_complains");
  int complaint_lines = 0;
  std::ifstream count("tmp_compiler_complains");
  count >> complaint_lines;
  count.close();
  // A warning counts as much as an error: either can mean a solver that is
  // missing or not the one the network needs.
  if (complaint_lines != 0) {
    std::cout << std::endl;
    std::cout << "WARNING: Problems with GSL library or with the compiler flags." << std::endl;
    std::cout << "This needs to be working properly: " << std::endl;
    // Shows the command without the cache's wrapping; compiler_complains is kept in this branch.
    std::cout << command << std::endl;
    std::cout << std::endl;
  } else {
    run_command("rm compiler_complains");
  }
  run_command("rm tmp_compiler_complains");
}
