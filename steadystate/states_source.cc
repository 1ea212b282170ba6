/*
 * Builds the search program: fills the shared equations and the search's own main into one C++
 * text, then takes a prebuilt program or compiles that text in the background. The handle in
 * `compiling` links the start to the finish or cancel that must come before another start.
 */
#include "steadystate/states_source.h"

#include <fstream>

#include "network/expand.h"
#include "runner/compile_cache.h"
#include "runner/shell.h"
#include "steadystate/network_file.h"
#include "steadystate/rowcheck_source.h"
#include "steadystate/rowcheck_template.h"
#include "steadystate/solver_check.h"
#include "steadystate/states_template.h"

namespace {

// The compile start_STATES started, until finish_STATES has waited for it.
int compiling = -1;

}  // namespace

std::string states_compile_command(bool optimised) {
  return gsl_program_compile_command("STATES", optimised);
}

namespace {

// `fillers` is a copy, so the two search limits are added without touching the caller's set.
std::string states_text(Fillers fillers) {
  fillers["vertex_nodes"] = std::to_string(kVertexNodes);
  fillers["rounds"] = std::to_string(kSearchRounds);
  return expand("// Every stable steady state of every set, and the limit cycles.\n" +
                    steady_state_equations_template() + states_main_template(),
                fillers);
}

}  // namespace

std::string states_source() { return states_text(steady_state_equations_fillers()); }

std::string prebuilt_states_source() {
  return states_text(read_network_equations_fillers(kStatesNetworkFile));
}

// Compiled whenever asked: also where the circuits say no set can oscillate, a row the check
// called oscillating has its cycle measured.
void start_STATES() {
  const std::string text = states_source();
  std::ofstream source("STATES.cc", std::ios::trunc);
  source << text;
  // Closed here so that the whole text is on disk before a compiler reads it.
  source.close();
  if (use_prebuilt_program("STATES", states_compile_command(true), prebuilt_states_source(),
                           kStatesNetworkFile))
    return;
  // Optimised only from kOptimisedStatesFromSets sets upwards.
  compiling = start_command(through_compile_cache(
      states_compile_command(screened_sets() >= kOptimisedStatesFromSets), text, "STATES"));
}

void finish_STATES() {
  // Still -1 when a prebuilt program was used: nothing to wait for.
  if (compiling >= 0) finish_command(compiling);
  compiling = -1;
}

void cancel_STATES() {
  if (compiling >= 0) cancel_command(compiling);
  compiling = -1;
}
