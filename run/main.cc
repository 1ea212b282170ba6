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

int main(int argc, char* argv[]) {
  const CpusOption option = take_cpus_option(std::vector<std::string>(argv + 1, argv + argc));
  if (!option.error.empty()) {
    std::cerr << "Pelmarin: " << option.error << "\n"
              << "Usage: Pelmarin --cpus N INPUT_FILE (Pelmarin --help tells more)" << std::endl;
    return exit_status::kUsage;
  }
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
      if (option.rest.size() != 2) {
        std::cerr << "Pelmarin: --resume needs the input file of the stopped run, and only it\n"
                  << "Usage: Pelmarin --resume [--cpus N] INPUT_FILE" << std::endl;
        return exit_status::kUsage;
      }
      return workinghorse(option.rest[1], option.cpus, true);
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
    return workinghorse(first, option.cpus);
  }
  write_starter_files();
  return exit_status::kComplete;
}
