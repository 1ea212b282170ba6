#include "run/resume.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "design/design.h"
#include "network/columns.h"
#include "network/exit_status.h"
#include "network/tables.h"
#include "pca/analysis.h"
#include "runner/file_digest.h"
#include "runner/line_scan.h"
#include "runner/shell.h"
#include "runner/working_files.h"
#include "sensitivity/sens_check.h"
#include "sensitivity/sens_run.h"
#include "steadystate/param_blocks.h"
#include "steadystate/prebuilt_solver.h"
#include "steadystate/rowcheck_merge.h"
#include "steadystate/rowcheck_run.h"
#include "steadystate/solver_check.h"
#include "steadystate/solver_run.h"

const char* const kSteadyStateDone = "steady-state";
const char* const kSensitivityDone = "sensitivity";
const char* const kPCADone = "pca";

namespace {

const char kUnsettledList[] = "uncomplete_runs.par";
const char kSolverList[] = "tmp_unsettled_by_solver.par";
const char kSolverListPart[] = "tmp_unsettled_by_solver.par.part";

bool exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

Refusal refusal(const std::string& line, int status) { return {{line, ""}, status}; }

// The whole lines of a file, each with its line end; a last line without one is left out.
std::vector<std::string> whole_lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line))
    if (!in.eof()) lines.push_back(line + "\n");
  return lines;
}

void write_lines(const std::string& path, const std::vector<std::string>& lines,
                 std::size_t from = 0) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (std::size_t i = from; i < lines.size(); ++i) out << lines[i];
}

// Moves back into the working directory the files a stage's cleanup had filed in `module`:
// those of `names` and those named «prefix»«k» for k up to `count`, then removes the directory.
void take_back_from(const std::string& module, const std::vector<std::string>& names,
                    const std::vector<std::string>& prefixes, long long count) {
  if (!exists(module)) return;
  std::vector<std::string> back;
  for (const std::string& name : names)
    if (exists(module + "/" + name)) back.push_back(name);
  for (const std::string& prefix : prefixes)
    for (const std::string& name : numbered_files(prefix, count, module)) back.push_back(name);
  for (const std::string& name : back) std::rename((module + "/" + name).c_str(), name.c_str());
  run_command("rm -rf " + module);
}

// The sensitivity stage begun after the steady states, run again from its input but for the
// whole tables at the start of the collected table (when `keep_finished`), to which the others
// are appended; returns the varied parameters still to do. The program SENS stays: it is built
// once, with the solver.
std::vector<std::size_t> undo_sensitivity(const MarkedRun& stopped, bool keep_finished) {
  const std::vector<std::string> kept = {"SENS", "SENS.cc", kSensitivityRecord};
  take_back_from("module_SENS", kept, {}, 0);
  CollectedTables whole = keep_finished ? whole_collected_tables() : CollectedTables{};
  // The table cut back to the end of its last whole table, the record to those tables.
  if (!whole.indexes.empty() && truncate("RESULTS/Sensitivity.dat", whole.ends.back()) != 0)
    whole = {};
  if (whole.indexes.empty()) run_command("rm -f RESULTS/Sensitivity.dat");
  std::ofstream record(kSensitivityRecord, std::ios::trunc);
  for (std::size_t k = 0; k < whole.indexes.size(); ++k)
    record << whole.indexes[k] << " " << whole.ends[k] << "\n";
  record.close();
  std::vector<std::string> begun;
  for (const std::string& name : sensitivity_working_files(stopped.varied_indexes))
    if (std::find(kept.begin(), kept.end(), name) == kept.end()) begun.push_back(name);
  run_on_names("rm -rf", existing_files(begun), "");
  std::vector<std::size_t> to_do;
  for (std::size_t index : varied_parameter_indexes())
    if (std::find(whole.indexes.begin(), whole.indexes.end(), index) == whole.indexes.end())
      to_do.push_back(index);
  return to_do;
}

void undo_pca() {
  run_command("rm -rf module_PCA RESULTS/PCA_SteadyState RESULTS/PCA_Sensitivity");
  run_on_names("rm -rf", existing_files(pca_working_files()), "");
}

// Whether the enumeration wrote every set into the blocks.
bool enumerated(long long cpus, std::int64_t sets) {
  const std::size_t parameters = parameter_count();
  const auto whole = [parameters](std::string_view line) {
    return count_fields(line) == parameters;
  };
  std::int64_t split = 0;
  for (const std::string& block : numbered_files("ParameterBlock_CPU", cpus)) {
    const LineScan scan = scan_lines(block, whole);
    if (!scan.all_complete()) return false;
    split += scan.lines;
  }
  return split == sets;
}

// Keeps the complete lines of results_CPU«k» for the sets of block k and writes the others into
// RemainingBlock_CPU«k». A last row of zeros that uncomplete_runs.par does not list is solved
// again: the solver writes the row before it lists the set, so the run may have been stopped
// between the two. Returns the rows kept.
std::int64_t keep_complete_results(const std::string& k, const std::set<std::string>& listed) {
  const std::vector<std::string> sets = whole_lines("ParameterBlock_CPU" + k);
  const std::string results = "results_CPU" + k;
  std::vector<std::string> rows = whole_lines(results);
  std::size_t kept = 0;
  while (kept < rows.size() && kept < sets.size()) {
    std::string row = rows[kept];
    row.pop_back();
    if (!complete_result_line(row)) break;
    ++kept;
  }
  if (kept > 0) {
    std::string last = rows[kept - 1];
    last.pop_back();
    if (all_zero_state(last) && listed.count(parameter_text(last)) == 0) --kept;
  }
  rows.resize(kept);
  write_lines(results, rows);
  if (kept < sets.size()) write_lines(kRemainingBlockPrefix + k, sets, kept);
  return static_cast<std::int64_t>(kept);
}

// The solver appends every unsettled set to uncomplete_runs.par; a last line cut short goes.
void keep_whole_list_lines() {
  if (!exists(kUnsettledList)) return;
  write_lines(kUnsettledList, whole_lines(kUnsettledList));
}

// Whether the file holds `lines` lines, each ended.
bool has_lines(const char* path, std::int64_t lines) {
  if (!exists(path)) return false;
  const LineScan scan = scan_lines(path, [](std::string_view) { return true; });
  return scan.all_complete() && scan.lines == lines;
}

// The steady-state stage again from the solver's results: the cleanup and the check of the
// rows may have filed or rewritten them, the sensitivity and PCA stages had not begun. With
// `solve_all` the solver's results are not kept.
void prepare_steady_states(ResumePlan& plan, bool solve_all = false) {
  const long long cpus = plan.stopped.cpus;
  const std::vector<std::string> programs = {"SSODE",      "SSODE.cc", "SSCHECK",
                                             "SSCHECK.cc", "STATES",   "STATES.cc"};
  std::vector<std::string> names = programs;
  for (const char* name :
       {"make_param_blocks.sh", "WholeParameterBlock", kSolverNetworkFile, kCheckNetworkFile,
        kStatesNetworkFile, "SSODE_parallel_runfile.sh", "SSCHECK_parallel_runfile.sh"})
    names.push_back(name);
  take_back_from("module_SSODE", names, {"ParameterBlock_CPU", "results_CPU"}, cpus);
  run_on_names("rm -f", numbered_files("checked_CPU", cpus), "");
  run_on_names("rm -f", numbered_files(kRemainingBlockPrefix, cpus), "");
  run_command("rm -rf RESULTS");
  plan.sensitivities_to_do = undo_sensitivity(plan.stopped, false);
  undo_pca();
  // The copy exists once the solver stage has ended: the list as the solver left it.
  if (exists(kSolverList)) {
    std::rename(kSolverList, kUnsettledList);
    if (whole_lines(kUnsettledList).empty()) std::remove(kUnsettledList);
  }
  std::remove(kSolverListPart);

  // A screen whose solvers read their sets through a pipe left no blocks: the script writes
  // them now, for the sets still to solve.
  if (blocks_streamed() && numbered_files("ParameterBlock_CPU", cpus).empty() &&
      exists("make_param_blocks.sh"))
    write_streamed_blocks(cpus);
  plan.enumerated = enumerated(cpus, plan.sets);
  if (!plan.enumerated) {
    // The enumeration runs again and removes the list itself; no solver had begun.
    run_on_names("rm -f", numbered_files("results_CPU", cpus), "");
    return;
  }
  if (solve_all) {
    run_on_names("rm -f", numbered_files("results_CPU", cpus), "");
    std::remove(kUnsettledList);
  }
  keep_whole_list_lines();
  const std::set<std::string> listed = first_pass_unsettled();
  for (const std::string& block : numbered_files("ParameterBlock_CPU", cpus))
    plan.solved +=
        keep_complete_results(block.substr(std::string("ParameterBlock_CPU").size()), listed);
}

bool is_program(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// The stages still to do, as the resume line names them.
std::string to_do(const ResumePlan& plan) {
  std::vector<std::string> stages;
  const MarkedRun& run = plan.stopped;
  if (!run.has_finished(kSteadyStateDone) && plan.solved == plan.sets)
    stages.push_back("the check of the rows");
  if (!run.has_finished(kSensitivityDone)) stages.push_back("sensitivity");
  if (!run.has_finished(kPCADone)) stages.push_back("PCA");
  if (stages.empty()) return "nothing to do";
  std::string text;
  for (std::size_t i = 0; i < stages.size(); ++i)
    text += (i == 0 ? "" : i + 1 == stages.size() ? " and " : ", ") + stages[i];
  return text + " to do";
}

}  // namespace

std::string built_stage(const std::string& program) { return program + "-built"; }

bool ResumePlan::keeps(const std::string& program) const {
  return std::find(programs_kept.begin(), programs_kept.end(), program) != programs_kept.end();
}

std::vector<std::string> resume_working_files() { return {kSolverList, kSolverListPart}; }

MarkedRun run_beginning(const std::string& input_digest, int starts) {
  MarkedRun run;
  run.cpus = number_of_CPUs;
  run.varied_indexes = varied_parameter_indexes();
  run.input_digest = input_digest;
  run.starts = starts;
  run.design = design_record(SCREEN_DESIGN);
  return run;
}

Refused check_input_unchanged(const std::string& input_path, const std::string& input_digest) {
  // A pipe (Pelmarin <(…)) was read once and holds nothing more to compare.
  struct stat info;
  if (stat(input_path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return std::nullopt;
  if (sha256_of_file(input_path).value_or("") == input_digest) return std::nullopt;
  return refusal(
      "---> The input file changed after it was read: nothing run. Run again to "
      "screen it as it is now",
      exit_status::kInputChanged);
}

Resumable check_resumable(const std::string& input_digest) {
  MarkedRun stopped;
  const bool marked = read_marker(&stopped);
  if (!marked && (exists("RESULTS") || exists("module_SSODE")))
    return {refusal("---> The run in this directory is complete: nothing to resume. Run "
                    "without --resume to start again",
                    exit_status::kRunComplete),
            {}};
  // A run stopped before its module steps began (or while it cleaned up) left nothing to keep.
  if (!marked || stopped.input_digest.empty()) {
    return {refusal("---> No interrupted run here: nothing to resume. Run without --resume to "
                    "start the screen",
                    exit_status::kNothingToResume),
            {}};
  }
  if (stopped.input_digest != input_digest)
    return {refusal("---> The input file changed since the run here was stopped: nothing "
                    "resumed. Run without --resume to start over",
                    exit_status::kInputChanged),
            {}};
  if (stopped.design != design_record(SCREEN_DESIGN)) {
    ScreenDesign design;
    const bool known = design_from_record(stopped.design, &design);
    std::string advice = "Run without --resume to start over";
    if (known)
      advice = (design.sampled ? "Resume with --sample " + std::to_string(design.points) +
                                     (design.second_order ? " --second-order" : "")
                               : std::string("Resume without --sample")) +
               ", or run without --resume to start over";
    return {refusal("---> The run here was stopped on " +
                        (known ? design_description(design) : "another design") + ", not " +
                        design_description(SCREEN_DESIGN) + ": nothing resumed. " + advice,
                    exit_status::kOtherDesign),
            {}};
  }
  if (stopped.cpus != number_of_CPUs)
    return {
        refusal("---> The run here was stopped on " + std::to_string(stopped.cpus) + " CPUs, not " +
                    std::to_string(number_of_CPUs) + ": nothing resumed. Resume with --cpus " +
                    std::to_string(stopped.cpus) + ", or run without --resume to start over",
                exit_status::kOtherCPUCount),
        {}};
  return {std::nullopt, stopped};
}

ResumePlan prepare_resume(const MarkedRun& stopped) {
  ResumePlan plan;
  plan.stopped = stopped;
  plan.sets = screened_sets();
  if (stopped.has_finished(kSteadyStateDone) && !has_lines("RESULTS/SteadyState.dat", plan.sets)) {
    // The check's list replaced the solver's, which is gone: every set is solved again.
    plan.steady_states_lost = true;
    plan.stopped.finished.clear();
    for (const std::string& stage : stopped.finished)
      if (stage.size() > 6 && stage.compare(stage.size() - 6, 6, "-built") == 0)
        plan.stopped.finished.push_back(stage);
    mark_run_begun(plan.stopped);
    prepare_steady_states(plan, true);
  } else if (!stopped.has_finished(kSteadyStateDone)) {
    prepare_steady_states(plan);
  } else {
    plan.enumerated = true;
    plan.solved = plan.sets;
    drop_solver_list();
    if (!stopped.has_finished(kSensitivityDone))
      plan.sensitivities_to_do = undo_sensitivity(stopped, true);
    if (!stopped.has_finished(kPCADone)) undo_pca();
  }
  // A program whose compile the run did not record as ended may be cut short: it is built again.
  for (const char* program : {"SSODE", "SSCHECK", "STATES", "SENS"})
    if (stopped.has_finished(built_stage(program)) && is_program(program))
      plan.programs_kept.push_back(program);
  return plan;
}

std::string resume_line(const ResumePlan& plan) {
  const std::string done =
      plan.steady_states_lost
          ? "RESULTS/SteadyState.dat, which the stopped run had finished, is gone: its " +
                with_thousands(plan.sets) + " steady states are solved again"
      : plan.stopped.has_finished(kSteadyStateDone)
          ? "all " + with_thousands(plan.sets) + " steady states done and checked"
          : with_thousands(plan.solved) + " of " + with_thousands(plan.sets) +
                " steady states done";
  return "---> Resuming: " + done + "; " + to_do(plan);
}

void keep_solver_list() {
  const std::vector<std::string> lines = whole_lines(kUnsettledList);
  write_lines(kSolverListPart, lines);
  std::rename(kSolverListPart, kSolverList);
}

void drop_solver_list() { std::remove(kSolverList); }

void remove_remaining_blocks() {
  run_on_names("rm -f", numbered_files(kRemainingBlockPrefix, number_of_CPUs), "");
  std::remove(kRemainingRunfileName);
}

std::string with_thousands(std::int64_t n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
  return (n < 0 ? "-" : "") + digits;
}
