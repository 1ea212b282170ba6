// Pelmarin: sensitivity analysis of biological regulatory networks.
#include <algorithm>
#include <cctype>
#include <iostream>
#include <string>
#include <vector>

#include "design/design.h"
#include "network/exit_status.h"
#include "network/message_text.h"
#include "network/tables.h"
#include "run/cpus_option.h"
#include "run/import_command.h"
#include "run/pipeline.h"
#include "run/sbml_command.h"
#include "run/starter_files.h"
#include "run/usage.h"
#include "steadystate/states_run.h"

namespace {

// Returns the status instead of exiting, so main has to return it. `form` stands before
// INPUT_FILE: "--cpus N" prints "Usage: Pelmarin --cpus N INPUT_FILE".
int usage_error(const std::string& error, const std::string& form) {
  std::cerr << "Pelmarin: " << error << "\n"
            << "Usage: Pelmarin " << form << " INPUT_FILE (Pelmarin --help tells more)"
            << std::endl;
  return exit_status::kUsage;
}

}  // namespace

// Takes the options off the arguments one after another, each step working on what the last one
// left, and then lets the first remaining word choose the command. A first word that is no command
// is the input file.
int main(int argc, char* argv[]) {
  record_command_line(argc, argv);
  const CountOption cpus = take_cpus_option(std::vector<std::string>(argv + 1, argv + argc));
  if (!cpus.error.empty()) return usage_error(cpus.error, "--cpus N");
  const CountOption states = take_states_option(cpus.rest);
  if (!states.error.empty()) return usage_error(states.error, "--states K");
  const CountOption sample = take_sample_option(states.rest);
  if (!sample.error.empty()) return usage_error(sample.error, "--sample N");
  // The design's options come off the arguments here; the count stays that of --states.
  CountOption option = sample;
  // `sample` itself is not changed, so its count can still be tested below, while option.count now
  // holds the number of starts.
  option.count = states.count;
  const auto second = std::find(option.rest.begin(), option.rest.end(), "--second-order");
  if (second != option.rest.end()) {
    if (!sample.count)
      return usage_error("--second-order needs --sample N: the grid has its pair indices",
                         "--sample N --second-order");
    // Removes every repetition, not just the one found: a second --second-order left here would be
    // reported as an unknown option.
    option.rest.erase(std::remove(option.rest.begin(), option.rest.end(), "--second-order"),
                      option.rest.end());
    SCREEN_DESIGN.second_order = true;
  }
  // Has to be set before the dispatch below, because the commands are not handed the sample size
  // as an argument.
  if (sample.count) {
    SCREEN_DESIGN.sampled = true;
    SCREEN_DESIGN.points = *sample.count;
  }
  // --strict may stand anywhere among the words, so it is taken out before the first word is read
  // as a command.
  std::vector<std::string> rest;
  for (const std::string& argument : option.rest)
    if (argument == "--strict")
      strict_input = true;
    else
      rest.push_back(argument);
  // An option this program does not know would otherwise be taken for a file name; the
  // import and the export read their own options.
  const bool own_options =
      !rest.empty() && (rest.front() == "--import" || rest.front() == "--export-topology");
  for (std::size_t i = 0; i < rest.size() && !own_options; ++i) {
    const std::string& argument = rest[i];
    // "-1" is a ROW of --sbml, not an option.
    if (argument.size() < 2 || argument[0] != '-' ||
        !(argument[1] == '-' || std::isalpha(static_cast<unsigned char>(argument[1]))))
      continue;
    // These words count only in first place: "--resume net.inp" passes, while "net.inp --resume"
    // is refused as an unknown option.
    if (i == 0 && (argument == "--help" || argument == "-h" || argument == "--version" ||
                   argument == "--sbml" || argument == "--resume"))
      continue;
    return usage_error("unknown option " + cut_for_message(argument), "[OPTIONS]");
  }
  // Without this, --strict alone would fall through to the starter files, and with --help or
  // --version it would be dropped silently.
  if (strict_input && (rest.empty() || rest.front() == "--help" || rest.front() == "-h" ||
                       rest.front() == "--version"))
    return usage_error("--strict needs an input file", "--strict");
  if (!rest.empty()) {
    const std::string& first = rest.front();
    if (first == "--help" || first == "-h") {
      std::cout << usage_text() << std::flush;
      return exit_status::kComplete;
    }
    if (first == "--version") {
      std::cout << "Pelmarin " << PELMARIN_VERSION << std::endl;
      return exit_status::kComplete;
    }
    // The command gets the words after its own name. The count of --cpus goes with them because it
    // ends up in the written file.
    if (first == "--import")
      return import_command(std::vector<std::string>(rest.begin() + 1, rest.end()), cpus.count);
    if (first == "--export-topology")
      return export_topology_command(std::vector<std::string>(rest.begin() + 1, rest.end()));
    if (first == "--sbml")
      return sbml_command(std::vector<std::string>(rest.begin() + 1, rest.end()));
    if (first == "--resume") {
      // rest[0] is --resume itself, so a size of 2 means exactly one input file.
      if (rest.size() != 2) {
        std::cerr << "Pelmarin: --resume needs the input file of the stopped run, and only it\n"
                  << "Usage: Pelmarin --resume [--cpus N] INPUT_FILE" << std::endl;
        return exit_status::kUsage;
      }
      // The third argument tells a resumed run from a new one, which passes false below; the
      // default number of starts applies when --states was not given.
      return workinghorse(rest[1], cpus.count, true, option.count.value_or(kDefaultStarts));
    }
    // A second input file would be ignored without a word.
    if (rest.size() > 1) {
      std::cerr << "Pelmarin: one input file at a time, not " << cut_for_message(first) << " and "
                << cut_for_message(rest[1]) << (rest.size() > 2 ? " and more" : "") << "\n"
                << "Usage: Pelmarin [--cpus N] INPUT_FILE (Pelmarin --help tells more)"
                << std::endl;
      return exit_status::kUsage;
    }
    return workinghorse(first, cpus.count, false, option.count.value_or(kDefaultStarts));
  }
  // Reached when no word is left, which includes a call with counts alone, such as "--cpus 4".
  write_starter_files();
  return exit_status::kComplete;
}
