#include "steadystate/rowcheck_source.h"

#include <cstddef>
#include <fstream>
#include <vector>

#include "network/columns.h"
#include "network/expand.h"
#include "network/incoming_links.h"
#include "network/tables.h"
#include "runner/compile_cache.h"
#include "runner/shell.h"
#include "steadystate/circuits.h"
#include "steadystate/network_file.h"
#include "steadystate/rowcheck_template.h"
#include "steadystate/solver_check.h"
#include "steadystate/solver_source.h"

namespace {

// The compile start_SSCHECK started, until finish_SSCHECK has waited for it.
int compiling = -1;

// "{source, target, inhibits, &alpha, &gamma, &eta}," for a link into node x.
std::string link_line(const IncomingLink& in, std::size_t x, bool inhibits) {
  const std::vector<std::string>& names = v2_LINKS_PARNAME[in.link];
  return "{" + std::to_string(map_NODE_ID.at(in.source)) + ", " + std::to_string(x) + ", " +
         (inhibits ? "true" : "false") + ", &" + names[0] + ", &" + names[1] + ", &" + names[2] +
         "},\n";
}

// "&«name», " for the parameter at `position` of every node.
std::string node_parameter_pointers(std::size_t position) {
  std::string text;
  for (std::size_t i = 0; i < v2_NODES_PARNAME.size(); ++i)
    text += (i == 0 ? "&" : ", &") + v2_NODES_PARNAME[i][position];
  return text;
}

// The lines of a text, without the last line end: a filler of whole lines.
std::string without_last_line_end(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

std::string gsl_program_compile_command(const std::string& program, bool optimised) {
  return std::string("g++ ") + (optimised ? "-O2" : "-Og") + " -o " + program + " " + program +
         ".cc -lgsl -lgslcblas -lm";
}

std::string rowcheck_compile_command(bool optimised) {
  return gsl_program_compile_command("SSCHECK", optimised);
}

bool rowcheck_optimised(bool basin_check, std::int64_t sets) {
  return sets >= (basin_check ? kOptimisedRowCheckFromSets : kOptimisedPlainRowCheckFromSets);
}

std::string sscheck_assignments() { return parameter_assignments(); }

// The links into every node, found as the solver's equations find them, so
// that both programs integrate the same system.
std::string sscheck_links() {
  std::string text;
  for (std::size_t x = 0; x < NODE_NAME.size(); ++x) {
    for (const IncomingLink& a : activations(NODE_NAME[x])) text += link_line(a, x, false);
    for (const IncomingLink& m : inhibitions(NODE_NAME[x])) text += link_line(m, x, true);
  }
  return text;
}

Fillers steady_state_equations_fillers() {
  return {
      {"declarations", without_last_line_end(ssode_declarations())},
      {"assignments", without_last_line_end(sscheck_assignments())},
      {"links", without_last_line_end(sscheck_links())},
      {"betas", node_parameter_pointers(0)},
      {"deltas", node_parameter_pointers(1)},
      {"N", std::to_string(NODE_NAME.size())},
      {"P", std::to_string(parameter_count())},
  };
}

std::string sscheck_source() {
  Fillers fillers = steady_state_equations_fillers();
  fillers["basin_check"] = find_circuits().can_be_multistable() ? "true" : "false";
  return expand(sscheck_program_template(), fillers);
}

std::string prebuilt_sscheck_source() {
  Fillers fillers = read_network_equations_fillers(kCheckNetworkFile);
  fillers["basin_check"] = "network_basin_check != 0";
  return expand(sscheck_program_template(), fillers);
}

void start_SSCHECK() {
  const std::string text = sscheck_source();
  std::ofstream source("SSCHECK.cc", std::ios::trunc);
  source << text;
  source.close();
  // The check spends its time in the same pointers to the parameters either way.
  if (use_prebuilt_program("SSCHECK", rowcheck_compile_command(true), prebuilt_sscheck_source(),
                           kCheckNetworkFile))
    return;
  compiling = start_command(
      through_compile_cache(rowcheck_compile_command(rowcheck_optimised(
                                find_circuits().can_be_multistable(), screened_sets())),
                            text, "SSCHECK"));
}

void finish_SSCHECK() {
  if (compiling >= 0) finish_command(compiling);
  compiling = -1;
}

void write_SSCHECK() {
  start_SSCHECK();
  finish_SSCHECK();
}
