// Pelmarin: sensitivity analysis of biological regulatory networks.
#include <iostream>
#include <string>
#include <vector>

#include "network/exit_status.h"
#include "network/message_text.h"
#include "run/cpus_option.h"
#include "run/pipeline.h"
#include "run/sbml_command.h"
#include "run/starter_files.h"
#include "run/usage.h"
#include "steadystate/states_run.h"

namespace {

// The form is the option as it stands in the usage line, such as "--cpus N"; the returned status
// becomes the exit status of main.
int usage_error(const std::string& error, const std::string& form) {
  std::cerr << "Pelmarin: " << error << "\n"
            << "Usage: Pelmarin " << form << " INPUT_FILE (Pelmarin --help tells more)"
            << std::endl;
  return exit_status::kUsage;
}

}  // namespace

int main(int argc, char* argv[]) {
  record_command_line(argc, argv);
  const CountOption cpus = take_cpus_option(std::vector<std::string>(argv + 1, argv + argc));
  if (!cpus.error.empty()) return usage_error(cpus.error, "--cpus N");
  // This scan works on what the first one left, so the two options may come in either order:
  // "--cpus 2 --states 64 s.inp" ends with only s.inp in rest.
  const CountOption option = take_states_option(cpus.rest);
  if (!option.error.empty()) return usage_error(option.error, "--states K");
  if (!option.rest.empty()) {
    const std::string& first = option.rest.front();
    if (first == "--help" || first == "-h") {
      std::cout << usage_text() << std::flush;
      return exit_status::kComplete;
    }
    if (first == "--version") {
      std::cout << "Pelmarin " << PELMARIN_VERSION << std::endl;
      return exit_status::kComplete;
    }
    if (first == "--sbml")
      return sbml_command(std::vector<std::string>(option.rest.begin() + 1, option.rest.end()));
    if (first == "--resume") {
      // The flag itself is still in rest, so a size of 2 means exactly one input file.
      if (option.rest.size() != 2) {
        std::cerr << "Pelmarin: --resume needs the input file of the stopped run, and only it\n"
                  << "Usage: Pelmarin --resume [--cpus N] INPUT_FILE" << std::endl;
        return exit_status::kUsage;
      }
      return workinghorse(option.rest[1], cpus.count, true, option.count.value_or(kDefaultStarts));
    }
    // A second input file would be ignored without a word.
    if (option.rest.size() > 1) {
      std::cerr << "Pelmarin: one input file at a time, not " << cut_for_message(first) << " and "
                << cut_for_message(option.rest[1]) << (option.rest.size() > 2 ? " and more" : "")
                << "\n"
                << "Usage: Pelmarin [--cpus N] INPUT_FILE (Pelmarin --help tells more)"
                << std::endl;
      return exit_status::kUsage;
    }
    // A missing --states becomes the default while an explicit 0 stays 0. The CPU count is passed
    // on still optional, so that without --cpus the number already set is kept.
    return workinghorse(first, cpus.count, false, option.count.value_or(kDefaultStarts));
  }
  // Reached only when the command line has no arguments: a count with nothing else beside it was
  // refused above.
  write_starter_files();
  return exit_status::kComplete;
}
