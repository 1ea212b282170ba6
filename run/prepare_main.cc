// Run by the build: precompiles the headers of the generated programs into the directory
// "precompiled" beside Pelmarin, for the options of every command that compiles them. The
// include lines are the programs' own, taken from their texts for the example network; they
// do not depend on the network.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "network/reader.h"
#include "network/tables.h"
#include "run/starter_files.h"
#include "runner/compile_cache.h"
#include "runner/precompiled_headers.h"
#include "runner/shell.h"
#include "sensitivity/sens_source.h"
#include "steadystate/compile_check.h"
#include "steadystate/prebuilt_solver.h"
#include "steadystate/rowcheck_source.h"
#include "steadystate/solver_source.h"
#include "steadystate/states_source.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: pelmarin_prepare DIRECTORY\n";
    return 2;
  }
  const std::string dir = argv[1];
  char example[] = "/tmp/pelmarin-prepare-XXXXXX";
  const int fd = mkstemp(example);
  if (fd < 0) {
    std::perror("pelmarin_prepare");
    return 1;
  }
  close(fd);
  std::ofstream(example, std::ios::trunc) << example_input_text();
  const Refused refused = load_network(example);
  std::remove(example);
  if (refused) {
    std::cerr << "pelmarin_prepare: the example network is refused\n";
    return 1;
  }
  const std::string failed = prepare_precompiled_headers(
      {{"SSODE", ssode_source(), {solver_compile_command(false), solver_compile_command(true)}},
       {"SSCHECK",
        sscheck_source(),
        {rowcheck_compile_command(false), rowcheck_compile_command(true)}},
       {"STATES", states_source(), {states_compile_command(false), states_compile_command(true)}},
       {"SENS", sens_source(), {sens_compile_command(false), sens_compile_command(true)}}},
      dir);
  if (!failed.empty()) {
    std::cerr << "pelmarin_prepare: " << failed << "\n";
    return 1;
  }
  // The sensitivity program holds nothing of the network: it is compiled now, for every run.
  const std::string kept = dir + "/kept";
  setenv("PELMARIN_COMPILE_CACHE", kept.c_str(), 1);
  if (compile_cache_directory() != kept || chdir(dir.c_str()) != 0) {
    std::cerr << "pelmarin_prepare: cannot keep programs in " << kept << "\n";
    return 1;
  }
  std::ofstream("SENS.cc", std::ios::trunc) << sens_source();
  for (const bool optimised : {false, true})
    if (run_command(
            through_compile_cache(sens_compile_command(optimised), sens_source(), "SENS")) != 0) {
      std::cerr << "pelmarin_prepare: cannot compile SENS.cc\n";
      return 1;
    }
  run_command("rm -f SENS SENS.cc");
  // The solver, the check and the search of every network, which read the network at start:
  // compiled with the commands of the generated ones, all at once.
  const std::vector<GeneratedProgram> reading = {
      {"SSODE", prebuilt_ssode_source(), {solver_compile_command(true)}},
      {"SSCHECK", prebuilt_sscheck_source(), {rowcheck_compile_command(true)}},
      {"STATES", prebuilt_states_source(), {states_compile_command(true)}}};
  std::vector<int> compiling;
  for (const GeneratedProgram& program : reading) {
    const std::string in = program.program + "-prebuilt";
    if (mkdir(in.c_str(), 0700) != 0 ||
        !(std::ofstream(in + "/" + program.program + ".cc", std::ios::trunc) << program.source)) {
      std::cerr << "pelmarin_prepare: cannot write " << in << "\n";
      return 1;
    }
    compiling.push_back(
        start_command("cd " + in + " && " +
                      through_compile_cache(program.compiles[0], program.source, program.program)));
  }
  for (std::size_t k = 0; k < reading.size(); ++k)
    if (finish_command(compiling[k]) != 0) {
      std::cerr << "pelmarin_prepare: cannot compile the prebuilt " << reading[k].program
                << ".cc\n";
      return 1;
    }
  run_command("rm -rf SSODE-prebuilt SSCHECK-prebuilt STATES-prebuilt");
  chmod(kept.c_str(), 0755);
  std::ofstream(dir + "/.prepared", std::ios::trunc) << "";
  return 0;
}
