// Pelmarin: sensitivity analysis of biological regulatory networks.
#include <iostream>
#include <string>
#include <vector>

#include "run/cpus_option.h"
#include "run/pipeline.h"
#include "run/sbml_command.h"
#include "run/starter_files.h"

namespace {

const char* const kUsage =
    "Usage: Pelmarin [INPUT_FILE]\n"
    "       Pelmarin --sbml INPUT_FILE [ROW]\n"
    "       Pelmarin --cpus N INPUT_FILE\n"
    "\n"
    "Without an argument Pelmarin prints a short introduction and writes two\n"
    "starter files into the current directory: example_input.inp (a network\n"
    "of three nodes, ready to run) and README.txt (the user manual).\n"
    "\n"
    "With an input file it reads and checks the network, prints how many\n"
    "conditions the screen covers, writes resultmap.txt, draws the network and\n"
    "asks (E / R): E executes the screen in the current directory (results in\n"
    "RESULTS/), R stops so that the input file can be changed.\n"
    "\n"
    "With --sbml it reads and checks the network as a run does and writes it as\n"
    "an SBML model, INPUT_FILE's name with .xml for .inp, into the current\n"
    "directory: the parameters at the start values of their ranges, or with ROW\n"
    "at those of that row (from 1) of RESULTS/SteadyState.dat.\n"
    "--cpus N (or --cpus=N) runs on N CPU cores instead of the input file's\n"
    "CPUs line: the listing, the parameter blocks and the parallel launches\n"
    "use N. In a batch job, for example: --cpus \"$SLURM_NTASKS\".\n"
    "\n"
    "Exit statuses: 0 complete run or starter files written; 103 answer R;\n"
    "47 no valid answer; 123 input format error; 2 input file unreadable;\n"
    "3 name not allowed; 4 wrong number of parameters or range numbers;\n"
    "5 negative CPU count or one beyond the int range; 144, 120, 13, 244,\n"
    "249, 239 parameter value and repeated-name errors (see README.md);\n"
    "122 a range the parameter table cannot carry; 130, 143 or 129 run\n"
    "interrupted by SIGINT, SIGTERM or SIGHUP; 75 another run is using the\n"
    "directory; 60, 61, 62 the steady-state, sensitivity or PCA module\n"
    "incomplete (the first one's status); 69 a program the modules need\n"
    "cannot run or the directory is not writable; 70 not enough disk space\n"
    "or more parameter sets than the programs count;\n"
    "64 bad command-line usage (--cpus without a whole number from 1 up, or\n"
    "without an input file; --sbml without an input file or a ROW that is no\n"
    "row number).\n"
    "With --sbml: 66 no RESULTS/SteadyState.dat or no such row; 239 also a\n"
    "node name given twice or to a parameter; 69 the file cannot be written;\n"
    "1 libSBML finds the model inconsistent (a fault of Pelmarin's).\n"
    "\n"
    "Options: -h, --help  this text;  --version  the version.\n";

}  // namespace

int main(int argc, char* argv[]) {
  const CpusOption option = take_cpus_option(std::vector<std::string>(argv + 1, argv + argc));
  if (!option.error.empty()) {
    std::cerr << "Pelmarin: " << option.error << "\n"
              << "Usage: Pelmarin --cpus N INPUT_FILE (Pelmarin --help tells more)" << std::endl;
    return kExitUsage;
  }
  if (!option.rest.empty()) {
    const std::string& first = option.rest.front();
    if (first == "--help" || first == "-h") {
      std::cout << kUsage << std::flush;
      return 0;
    }
    if (first == "--version") {
      std::cout << "Pelmarin " << PELMARIN_VERSION << std::endl;
      return 0;
    }
    if (first == "--sbml")
      return sbml_command(std::vector<std::string>(option.rest.begin() + 1, option.rest.end()));
    return workinghorse(first, option.cpus);
  }
  write_starter_files();
  return 0;
}
