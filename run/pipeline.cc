#include "run/pipeline.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "design/design.h"
#include "diagram/graphviz.h"
#include "network/checks.h"
#include "network/columns.h"
#include "network/exit_status.h"
#include "network/message_text.h"
#include "network/reader.h"
#include "network/refusal.h"
#include "network/tables.h"
#include "pca/analysis.h"
#include "pca/extract.h"
#include "pca/pca_check.h"
#include "report/landscape_plots.h"
#include "report/report.h"
#include "resultmap/column_table.h"
#include "resultmap/resultmap.h"
#include "run/directory_lock.h"
#include "run/feasibility.h"
#include "run/input_guard.h"
#include "run/preflight.h"
#include "run/resume.h"
#include "run/stages.h"
#include "runner/cores.h"
#include "runner/interruption.h"
#include "runner/output.h"
#include "runner/shell.h"
#include "runner/working_files.h"
#include "sensitivity/global_run.h"
#include "sensitivity/sens_check.h"
#include "sensitivity/sens_run.h"
#include "sensitivity/sens_source.h"
#include "steadystate/circuits.h"
#include "steadystate/param_blocks.h"
#include "steadystate/rowcheck_run.h"
#include "steadystate/rowcheck_source.h"
#include "steadystate/solver_check.h"
#include "steadystate/solver_probe.h"
#include "steadystate/solver_run.h"
#include "steadystate/solver_source.h"
#include "steadystate/states_run.h"
#include "steadystate/states_source.h"

namespace {

// What E does to an earlier run's results here: the cleaning removes them first when a
// module_ entry marks them as a run's; otherwise the run writes its files among them.
void say_what_E_replaces() {
  struct stat info {};
  if (stat("RESULTS", &info) != 0 || !S_ISDIR(info.st_mode)) return;
  std::tm local{};
  localtime_r(&info.st_mtime, &local);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", &local);
  bool earlier_run = false;
  for (const char* module : {"module_SSODE", "module_SENS", "module_PCA"})
    earlier_run |= stat(module, &info) == 0;
  if (earlier_run)
    std::cout << "---> E replaces the RESULTS of the earlier run here (" << date
              << ") and its module_ directories; R keeps them" << std::endl
              << std::endl;
  else
    std::cout << "---> E writes its results into the RESULTS directory already here (" << date
              << "), over the files of the same names" << std::endl
              << std::endl;
}

void print_prompt() {
  say_what_E_replaces();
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

// What the page of the run shows of it beyond its files: set by workinghorse and main.
RunRecord the_run;

// The seconds since the previous lap, for the time each module took.
class ModuleClock {
 public:
  double lap() {
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    return seconds;
  }

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// What the steady-state module lacks for the page: the table's shortfall and the check's.
std::string steady_state_fault(const std::string& row_check_shortfall,
                               const std::string& search_shortfall) {
  std::string text = steady_state_shortfall();
  for (const std::string& more : {row_check_shortfall, search_shortfall})
    if (!more.empty()) text += (text.empty() ? "" : "; ") + more;
  return text;
}

// RESULTS/columns.tsv beside resultmap.txt, once the steady-state module has made RESULTS; a
// file that cannot be written is said, and the tables stay as they are.
void write_columns_guide() {
  if (!std::ifstream("RESULTS/SteadyState.dat").good()) return;
  const std::string fault = write_column_table();
  if (!fault.empty()) std::cout << " WARNING ! " << fault << std::endl << std::endl;
}

// Whether the stopped run that this run resumes left the program built.
bool kept(const std::optional<ResumePlan>& resumed, const char* program) {
  return resumed && resumed->keeps(program);
}

// The generated programs the run still needs, all compiled at the same time: the check of the
// rows, the search for every steady state (unless it may not be needed and the cores are few)
// and the sensitivity program are left compiling, and waited for before their first use; the
// solver is waited for here. Each compile that has
// ended is recorded for a resumed run.
void start_programs(const std::optional<ResumePlan>& resumed, int starts) {
  if (!kept(resumed, "SENS")) start_SENS();
  if (!kept(resumed, "SSCHECK")) start_SSCHECK();
  if (!kept(resumed, "STATES") && STATES_compiled_ahead(starts, available_cores())) start_STATES();
  if (kept(resumed, "SSODE")) return;
  write_SSODE();
  mark_stage_finished(built_stage("SSODE"));
}

// Waits for the compile of a program that start_programs left compiling (nothing to wait for
// when the stopped run built it).
void finish_program(const std::function<void()>& finish, const char* program) {
  finish();
  mark_stage_finished(built_stage(program));
}

// The solver on every set, or for a resumed run on the sets its results do not hold yet. The
// enumeration runs while the programs compile: it needs none of them.
void solve_steady_states(const std::optional<ResumePlan>& resumed, int starts) {
  const bool enumerate = !resumed || !resumed->enumerated;
  if (enumerate) {
    write_runfile_SSODE();
    start_enumeration();
  }
  start_programs(resumed, starts);
  if (enumerate) {
    write_SSODE_parallel_runfile();
    execute_SSODE();
  } else {
    write_SSODE_remaining_runfile();
    if (resumed->solved < resumed->sets)
      execute_remaining_SSODE();
    else
      announce_SSODE();
    remove_remaining_blocks();
  }
  keep_solver_list();
}

// The last step of the sensitivity module and the PCA module, at the same time: both read only
// the finished result tables. A resumed run computes the global step again, to the same files,
// and the PCA unless the stopped run finished it. The lines are those of one step after the
// other: the global step's, then the PCA's. `global_fault` says, for the page of the run, what
// the global step lacks.
class Analyses {
 public:
  explicit Analyses(bool pca) : pca_(pca) {}
  ~Analyses() { join_readers(); }

  // The PCA's extraction of the steady-state table, as soon as the table is final, runs while
  // the sensitivities are computed. Once the sensitivity table is collected, three chains run
  // at once, for none needs another's products nor changes the tables: the PCA's analyses,
  // started as soon as both tables are extracted; the reading of the sensitivity table for the
  // page; and, after the check of the tables, the global indices, their heatmaps and then the
  // page's maps and responses, which need the indices' choice of parameters. Only the check and
  // the global step print.
  void start_steady_state_extraction() {
    if (pca_) start_PCA_steady_state_extraction();
  }
  void start_extraction() {
    local_reading_ = std::thread([] { the_run.local_sensitivities = read_local_sensitivities(); });
    if (!pca_) return;
    since_ = std::chrono::steady_clock::now();
    start_PCA_sensitivity_extraction();
    pca_start_ = std::thread([] {
      finish_PCA_extraction();
      write_runfile_PCA();
      start_PCA_analyses();
    });
  }

  bool global_sensitivity(std::string* global_fault) {
    GlobalSummary global = compute_global_sensitivity();
    start_global_plots(global);
    the_run.landscape = read_landscape();
    page_plots_ = start_landscape_plots(*the_run.landscape);
    join_readers();
    finish_global_plots(global);
    const bool complete = report_global_sensitivity(global);
    if (!complete)
      *global_fault = "the global sensitivity step is incomplete" +
                      (global.shortfall.empty() ? std::string(": see its lines in the run's output")
                                                : ": " + global.shortfall);
    return complete;
  }

  // The page's plots, before the page is written.
  void finish_page_plots() {
    const int status = finish_landscape_plots(page_plots_);
    if (the_run.landscape) the_run.landscape->r_status = status;
    page_plots_ = -1;
  }

  // The chains start_extraction began, before their products are used.
  void join_readers() {
    if (local_reading_.joinable()) local_reading_.join();
    if (pca_start_.joinable()) pca_start_.join();
  }

  // The PCA's seconds from the start of the sensitivity table's extraction.
  double finish_pca() {
    finish_PCA_analyses();
    cleanup_PCA();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since_).count();
  }

 private:
  bool pca_;
  std::thread local_reading_, pca_start_;
  int page_plots_ = -1;
  std::chrono::steady_clock::time_point since_;
};

// The run's last line: its state in words, its status, and where its page is.
std::string final_line(int status, bool page) {
  const char* state =
      status == exit_status::kSteadyStateIncomplete   ? "the steady-state module is incomplete"
      : status == exit_status::kSensitivityIncomplete ? "the sensitivity module is incomplete"
      : status == exit_status::kPCAIncomplete         ? "the PCA module is incomplete"
                                                      : "the run is complete";
  return std::string("---> Finished: ") + state + " (status " + std::to_string(status) + "); " +
         (page ? status == 0 ? "its page is RESULTS/report.html"
                             : "RESULTS/report.html says what is missing"
               : "its page RESULTS/report.html could not be written (see above)");
}

// Every module runs, also after an incomplete one; the run ends with the status of the first
// incomplete module, or 0. A resumed run runs the stages the stopped run did not finish and,
// for the others, prints what the run printed. `starts`: the start points of the search for
// every steady state. The page of the run is written last, also for an incomplete one.
int run_modules(const std::string& input_path, const std::string& input_digest,
                const std::optional<ResumePlan>& resumed, int starts) {
  int status = 0;
  const auto note = [&status](bool complete, int incomplete_status) {
    if (!complete && status == 0) status = incomplete_status;
  };
  ModuleClock clock;
  // A module's time, whether it is complete, and when not, what it lacks.
  const auto record = [&clock](const char* name, bool complete,
                               const std::function<std::string()>& shortfall,
                               std::optional<double> seconds = std::nullopt) {
    const double lap = clock.lap();
    the_run.modules.push_back({name, seconds.value_or(lap), complete, complete ? "" : shortfall()});
    return complete;
  };
  Analyses analyses(!finished(resumed, kPCADone));
  // The sensitivity tables, then the global indices computed from them.
  const auto record_sensitivities = [&record, &analyses](bool tables) {
    std::string global_fault;
    const bool global = analyses.global_sensitivity(&global_fault);
    return record("Sensitivities", tables && global, [&] {
      const std::string table_fault = tables ? "" : sensitivity_shortfall();
      return table_fault + (table_fault.empty() || global_fault.empty() ? "" : "; ") + global_fault;
    });
  };
  the_run.input_path = input_path;
  the_run.date = report_date_now();
  the_run.cpus = number_of_CPUs;
  if (!resumed) initial_cleaning(run_beginning(input_digest, starts));
  clock.lap();
  // Once the steady-state table is final, whether made now or by the stopped run.
  const auto after_steady_states = [&analyses] {
    write_columns_guide();
    analyses.start_steady_state_extraction();
  };
  const std::vector<Stage> stages = {
      {kSteadyStateDone,
       [&] {
         solve_steady_states(resumed, starts);
         cleanup_SSODE();
         const bool solved = report_SSODE();
         note(solved, exit_status::kSteadyStateIncomplete);
         finish_program(finish_SSCHECK, "SSCHECK");
         const std::string row_check_shortfall = check_steady_states();
         const bool checked = recheck_SSODE(row_check_shortfall);
         note(checked, exit_status::kSteadyStateIncomplete);
         // The search's compile, begun in case some set oscillates, is stopped when none does;
         // when it was not begun, the search compiles its program if it runs.
         if (STATES_will_run(starts))
           finish_program(finish_STATES, "STATES");
         else
           cancel_STATES();
         const StatesOutcome search = find_every_steady_state(starts);
         note(search.complete, exit_status::kSteadyStateIncomplete);
         the_run.states_note = search.note;
         record("Steady states", checked && solved && search.complete,
                [&] { return steady_state_fault(row_check_shortfall, search.shortfall); });
       },
       [&] {
         announce_SSODE();
         const bool solved = report_SSODE();
         note(solved, exit_status::kSteadyStateIncomplete);
         const std::string row_check_shortfall = report_checked_rows();
         const bool checked = recheck_SSODE(row_check_shortfall);
         note(checked, exit_status::kSteadyStateIncomplete);
         const StatesOutcome search = report_every_steady_state(starts);
         note(search.complete, exit_status::kSteadyStateIncomplete);
         the_run.states_note = search.note;
         record("Steady states", checked && solved && search.complete,
                [&] { return steady_state_fault(row_check_shortfall, search.shortfall); });
       },
       drop_solver_list},
      {kSensitivityDone,
       [&] {
         after_steady_states();
         // With the steady states done, the stopped run's SENS or a new one compiled now.
         if (finished(resumed, kSteadyStateDone) && !kept(resumed, "SENS")) start_SENS();
         finish_program(finish_SENS, "SENS");
         if (!resumed) {
           write_SENS_parallel_runfile();
           execute_SENS();
         } else {
           // The tables of the others are finished.
           write_SENS_runfile_for(resumed->sensitivities_to_do);
           if (resumed->sensitivities_to_do.empty())
             announce_SENS();
           else
             execute_SENS();
         }
         cleanup_SENS();
         analyses.start_extraction();
         note(record_sensitivities(report_SENS()), exit_status::kSensitivityIncomplete);
       },
       [&] {
         after_steady_states();
         announce_SENS();
         analyses.start_extraction();
         note(record_sensitivities(report_SENS()), exit_status::kSensitivityIncomplete);
       }},
      {kPCADone,
       [&] {
         const double seconds = analyses.finish_pca();
         note(record("PCA", report_PCA(), pca_shortfall, seconds), exit_status::kPCAIncomplete);
       },
       [&] {
         announce_PCA();
         note(record("PCA", report_PCA(), pca_shortfall), exit_status::kPCAIncomplete);
       }},
  };
  // A stage is recorded as finished only when it and every stage before it are complete: a
  // run that ends incomplete keeps its marker, and a resumed run does the rest again.
  run_stages(stages, resumed, [&status] { return status == 0; });
  the_run.skipped_steady_state = pca_skipped_plots("SteadyState");
  the_run.skipped_sensitivity = pca_skipped_plots("Sensitivity");
  analyses.finish_page_plots();
  const bool page = write_report(the_run);
  if (status == 0) {
    remove_marker();
  } else {
    // The marker stays, recording the stages before the first incomplete one.
    std::cout << "---> The run is incomplete: once its cause is mended, Pelmarin --resume "
              << cut_for_message(input_path) << " runs its incomplete modules again" << std::endl
              << std::endl;
  }
  std::cout << final_line(status, page) << std::endl;
  // A resumed run with nothing left to launch has not waited for the probe of the launches.
  launches_here();
  return status;
}

// Removes, by name, every working file that a run which ended early may have left.
// While it removes them the marker records no input: a run stopped now has nothing to resume.
void remove_interrupted_run() {
  MarkedRun run;
  if (!read_marker(&run)) return;
  mark_run_begun({run.cpus, run.varied_indexes, "", -1, run.design, {}});
  std::vector<std::string> names = steady_state_working_files(run.cpus);
  for (const std::string& name : sensitivity_working_files(run.varied_indexes))
    names.push_back(name);
  for (const std::string& name : row_check_working_files(run.cpus)) names.push_back(name);
  for (const std::string& name : states_working_files(run.cpus)) names.push_back(name);
  for (const std::string& name : pca_working_files()) names.push_back(name);
  for (const std::string& name : resume_working_files()) names.push_back(name);
  run_on_names("rm -rf", existing_files(names), "");
}

// Before anything is written for the input file: another run in this directory would share
// its working files and results.
void take_working_directory() {
  const DirectoryLock lock = lock_working_directory();
  if (lock.taken) return;
  if (!lock.fault.empty())
    refuse({"---> The lock file " + std::string(kLockFile) + " of this directory " + lock.fault +
                ": nothing written. Its owner can let you write it, or remove it while no run "
                "uses the directory.",
            ""},
           exit_status::kLockUnavailable);
  const std::string holder =
      lock.holder > 0 ? " (process " + std::to_string(lock.holder) + ")" : "";
  std::cout << "---> Another run" << holder
            << " is using this directory: nothing written, run again when it has ended" << std::endl
            << std::endl;
  std::exit(exit_status::kDirectoryInUse);
}

// A refusal once the programs are probed: the probe of where the launches go, which the first
// launch waits for, is waited for here, and leaves nothing running behind the run.
[[noreturn]] void refuse_after_probes(const Refusal& refusal) {
  launches_here();
  refuse(refusal);
}

// Goes on with the run stopped in this directory, without asking; nothing is changed when it
// cannot.
int resume_run(const std::string& input_path, const std::string& input_digest, int starts) {
  const Resumable resumable = check_resumable(input_digest);
  if (resumable.refused) refuse(*resumable.refused);
  if (Refused refused = check_programs_and_directory()) refuse_after_probes(*refused);
  const ResumePlan plan = prepare_resume(resumable.stopped);
  // The steady-state stage files it into RESULTS.
  if (!plan.stopped.has_finished(kSteadyStateDone)) write_resultmap();
  std::cout << resume_line(plan) << std::endl << std::endl;
  // The search goes on with the start points the stopped run had, whatever this command says.
  if (plan.stopped.starts >= 0 && plan.stopped.starts != starts)
    std::cout << "---> The search for every steady state goes on from the stopped run's "
              << plan.stopped.starts << " start points: this command's " << starts
              << " (--states) is ignored" << std::endl
              << std::endl;
  std::cout << "---> Job launched, calculating..." << std::endl << std::endl;
  return run_modules(input_path, input_digest, plan,
                     plan.stopped.starts >= 0 ? plan.stopped.starts : starts);
}

}  // namespace

void initial_cleaning(const MarkedRun& run) {
  remove_interrupted_run();
  run_command(std::string("ls | grep module_ | wc | awk '{print $1}' > ") + kCleaningCountFile);
  int entries = 0;
  std::ifstream count(kCleaningCountFile);
  // A file without a number counts as a previous run: cleaning too much is harmless.
  if (!(count >> entries)) entries = 1;
  count.close();
  if (entries != 0)
    run_command(std::string("rm -r module_SSODE module_SENS module_PCA RESULTS ") +
                kCleaningCountFile);
  // From here until the modules' last step the next run would have files to clean.
  mark_run_begun(run);
}

int workinghorse(std::string input_path, std::optional<int> cpus, bool resume, int starts) {
  catch_interruptions();
  follow_stdout_to_stderr_when_closed();
  // A refused input is printed here and ends the run before anything is written.
  if (Refused refused = load_network(input_path)) refuse(*refused);
  // The run screens these bytes: its marker names them, whatever the file holds later.
  const std::string input_digest = parsed_input_digest();
  // Before the listing: the refusal is the one thing said.
  if (Refused refused = check_input_is_not_among(input_path, names_a_run_writes_or_removes()))
    refuse(*refused);
  print_network_listing(std::cout);
  for (const std::string& warning : INPUT_WARNINGS)
    std::cout << "---> Warning: " << warning << std::endl << std::endl;
  // Whether the network can have several steady states or oscillate at all.
  std::cout << circuits_line(find_circuits()) << std::endl << std::endl;
  if (cpus) number_of_CPUs = *cpus;
  if (Refused refused = check_input()) refuse(*refused);
  if (Refused refused = check_design()) refuse(*refused);
  if (Refused refused = check_enumeration_command_line()) refuse(*refused);
  // The probe's wall time is short against the reading and the diagram before the question.
  const SolverProbe probe = probe_solver(0.05);
  calculate_complexity_to(std::cout, run_threads(),
                          feasibility_lines(probe.sets, probe.seconds_per_set, probe.diverged),
                          SCREEN_DESIGN.sampled ? sampled_conditions_line() : "");
  // A screen that cannot run here is refused before the question, with what to do instead.
  if (Refused refused = check_screen_fits()) refuse(*refused);
  take_working_directory();
  if (resume) return resume_run(input_path, input_digest, starts);
  write_resultmap();
  start_program_checks();
  print_prompt();
  write_graphviz_file();
  make_graphviz_network();

  std::string answer;
  std::cin >> answer;
  if (interruption_received() != 0 || (answer != "E" && answer != "e")) drop_program_checks();
  if (interruption_received() != 0) stop_interrupted(interruption_received());
  if (answer == "R" || answer == "r") {
    std::cout << "---> Modify the input file and re-run" << std::endl << std::endl;
    std::exit(exit_status::kAnswerR);
  }
  if (answer != "E" && answer != "e") {
    std::cout << "---> No valid answer, exiting" << std::endl << std::endl;
    std::exit(exit_status::kNoValidAnswer);
  }
  // Nothing is written or started when a check fails.
  if (Refused refused = check_programs_and_directory()) refuse_after_probes(*refused);
  if (Refused refused = check_screen_fits()) refuse_after_probes(*refused);
  // The listing and the count the answer was given to are those of the bytes read before the
  // question: an input edited while it waited is not screened under its new content.
  if (Refused refused = check_input_unchanged(input_path, input_digest))
    refuse_after_probes(*refused);
  std::cout << "---> Job launched, calculating..." << std::endl << std::endl;
  return run_modules(input_path, input_digest, std::nullopt, starts);
}

void record_command_line(int argc, char* argv[]) {
  std::string line;
  for (int i = 0; i < argc; ++i) {
    const std::string word = i == 0 ? "Pelmarin" : argv[i];
    line += (i > 0 ? " " : "") +
            (word.find_first_of(" \t\n'\"\\$`*?[]{}()<>|&;#~") == std::string::npos && !word.empty()
                 ? word
                 : shell_quoted(word));
  }
  the_run.command_line = line;
}
