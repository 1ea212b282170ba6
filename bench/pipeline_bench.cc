// Benchmark of the whole pipeline, answered "E", on screens of the example network.
//
//   pipeline_bench --pelmarin PATH [--with-1e6] [--sizes 100,1000,10000,100000] [--cpus 1,N]
//                  [--results FILE] [--keep]
//
// Every configuration (screen size x CPUs) runs in a fresh process of its own
// ("pipeline_bench --one SIZE CPUS HAND DIR PELMARIN") that
//  1. writes the input file, fills the tables with reading1, runs the checks, the complexity,
//     the result map and the diagram (the viewer replaced by a program that returns at once);
//  2. runs each of the fourteen module steps in a forked child and waits for it with wait4():
//     the wall time, the CPU time and the peak resident size of the step and of every program
//     it ran (ru_maxrss of a waited-for child covers its waited-for descendants);
//  3. runs the real Pelmarin binary on the same input under /usr/bin/time -v (peak and wall of
//     Pelmarin with every program it ran) while sampling Pelmarin's own VmHWM;
//  4. measures the fixed costs (mpirun starting no work, R on an empty script) and, for the
//     largest CPU count of each size (HAND = 1), runs the generated programs once by hand on the
//     same files: each one's own time and peak, the solver's cost per set, the sort alone, and
//     the time of every statement of the R script.
// The parent prints the tables in Markdown and puts them into the "Whole pipeline" section of
// the results file.
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "bench/pipeline_screens.h"
#include "diagram/graphviz.h"
#include "network/checks.h"
#include "network/columns.h"
#include "network/reader.h"
#include "network/tables.h"
#include "pca/analysis.h"
#include "pca/extract.h"
#include "resultmap/resultmap.h"
#include "run/pipeline.h"
#include "runner/shell.h"
#include "sensitivity/sens_run.h"
#include "sensitivity/sens_source.h"
#include "steadystate/param_blocks.h"
#include "steadystate/solver_run.h"
#include "steadystate/solver_source.h"

namespace {

using Clock = std::chrono::steady_clock;
using Report = std::map<std::string, double>;

// ---- small helpers ----

double since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The bytes come back unchanged, line ends included; a file that cannot be opened gives an empty
// string rather than an error.
std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Copies and comparisons stream, so that the driver stays small when it forks the measured
// processes: a forked child's peak counts the pages of the driver it shares.
void copy_file(const std::string& from, const std::string& to) {
  // Inserting the stream buffer moves the file piece by piece instead of holding it in a string,
  // as read_all() would. A missing source leaves an empty target.
  std::ifstream in(from, std::ios::binary);
  std::ofstream(to, std::ios::binary | std::ios::trunc) << in.rdbuf();
}

// A directory that cannot be opened counts as 0, so a run without plots reports none. The name
// must be longer than the suffix: "scores.png" counts for ".png", a file called just ".png" does
// not.
int count_files_ending(const std::string& dir, const std::string& suffix) {
  DIR* entries = opendir(dir.c_str());
  if (entries == nullptr) return 0;
  int count = 0;
  while (const dirent* entry = readdir(entries)) {
    const std::string name = entry->d_name;
    count += name.size() > suffix.size() &&
             name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
  }
  closedir(entries);
  return count;
}

// Takes KiB, the unit of both ru_maxrss on Linux and VmHWM: 2048 becomes "2.0".
std::string mib(double kib) { return fixed(kib / 1024, 1); }

// Dividing by the double 1e6 keeps the fraction: 1 s and 500000 us give 1.5.
double timeval_seconds(const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; }

// ---- measured processes ----

struct Measured {
  double wall = 0;    // seconds
  double cpu = 0;     // user + system seconds of the process and its waited-for descendants
  long peak_kib = 0;  // ru_maxrss: the largest of the process and its waited-for descendants
  // The raw word from wait4(), not an exit code; it has to be decoded with WIFEXITED() and
  // WEXITSTATUS().
  int status = 0;
};

// Runs `body` in a forked child and waits for it with wait4().
Measured measure_forked(const std::function<void()>& body) {
  // Text still buffered at the fork would exist in both processes and be written twice, so the
  // buffers are emptied first.
  std::cout.flush();
  std::fflush(nullptr);
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    body();
    // _exit() below skips the exit handlers and the stdio flush, so whatever the body printed has
    // to be flushed by hand.
    std::cout.flush();
    std::fflush(nullptr);
    _exit(0);
  }
  Measured m;
  rusage usage{};
  // wait4() reports the usage of this one child and its waited-for descendants.
  // getrusage(RUSAGE_CHILDREN) would accumulate over the children waited for so far, and a large
  // early step would hide the peaks of the later ones.
  wait4(pid, &m.status, 0, &usage);
  m.wall = since(start);
  m.cpu = timeval_seconds(usage.ru_utime) + timeval_seconds(usage.ru_stime);
  m.peak_kib = usage.ru_maxrss;
  return m;
}

// The shell replaces the forked driver, so the figures cover sh and the programs it waits for. The
// _exit(127) is reached only when execl() fails; 127 is also what a shell returns for a command it
// cannot find.
Measured measure_shell(const std::string& command) {
  return measure_forked([&command] {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  });
}

// The first child of `pid`: the program /usr/bin/time runs.
pid_t first_child(pid_t pid) {
  // The kernel lists children per thread, and the main thread's id equals the process id, hence
  // the same number twice in the path. If there is no child yet, or the process is gone, the read
  // fails and 0 is returned, which the caller takes as "try again".
  const std::string task = std::to_string(pid);
  std::ifstream children("/proc/" + task + "/task/" + task + "/children");
  pid_t child = 0;
  children >> child;
  return child;
}

// ---- one configuration ----

struct Step {
  // Also the prefix of the step's keys in the report: "execute_PCA" becomes "execute_PCA.wall",
  // ".cpu" and ".peak". The tables look the values up through this same name.
  const char* name;
  void (*run)();
};

// The order is the pipeline's order, and a step may rely on the files of those before it. Since
// each step runs in its own forked child, its changes to variables are lost when it ends: only
// files pass from step to step, while the tables in memory are those the driver filled before the
// first fork. A step added here gets its rows in the time and memory tables without further
// changes.
const Step kModuleSteps[] = {
    {"initial_cleaning",
     [] {
       initial_cleaning({number_of_CPUs, varied_parameter_indexes(), "", -1, "", {}});
     }},
    {"write_runfile_SSODE", write_runfile_SSODE},
    {"write_SSODE", write_SSODE},
    {"write_SSODE_parallel_runfile", write_SSODE_parallel_runfile},
    {"execute_SSODE", execute_SSODE},
    {"cleanup_SSODE", cleanup_SSODE},
    {"report_SSODE", [] { report_SSODE(); }},
    {"write_SENS", write_SENS},
    {"write_SENS_parallel_runfile", write_SENS_parallel_runfile},
    {"execute_SENS", execute_SENS},
    {"cleanup_SENS", cleanup_SENS},
    {"report_SENS", [] { report_SENS(); }},
    {"extract_PCA_data", extract_PCA_data},
    {"write_runfile_PCA", write_runfile_PCA},
    {"execute_PCA", execute_PCA},
    {"cleanup_PCA", cleanup_PCA},
    {"report_PCA", [] { report_PCA(); }},
};

// Spreads one measurement over three keys; recording the same key again overwrites the earlier
// values.
void record(Report& report, const std::string& key, const Measured& m) {
  report[key + ".wall"] = m.wall;
  report[key + ".cpu"] = m.cpu;
  report[key + ".peak"] = m.peak_kib;
}

// The steps before the prompt, in this process: they fill the tables the module steps read.
double run_steps_before_prompt(const std::string& input) {
  const Clock::time_point start = Clock::now();
  reading1(input);
  input_error_check();
  calculate_complexity();
  write_resultmap();
  write_graphviz_file();
  make_graphviz_network();
  return since(start);
}

// Pelmarin itself, answered "E", under /usr/bin/time -v; its own VmHWM is sampled meanwhile.
void run_pelmarin_binary(const std::string& dir, const std::string& pelmarin, Report& report) {
  // This forks by itself instead of using measure_forked(), because the parent has to sample the
  // process while it runs and not just wait for its end.
  mkdir(dir.c_str(), 0755);
  write_all(dir + "/answer", "E\n");
  std::cout.flush();
  std::fflush(nullptr);
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    // Only the child changes directory, so the driver stays in "steps". From here "../input.inp"
    // is the same file that the step-by-step run has read.
    if (chdir(dir.c_str()) != 0) _exit(126);
    // The three standard streams are redirected before the exec, so time and Pelmarin inherit them
    // and the prompt reads its "E" from the answer file. 126 marks a failed preparation, 127 below
    // a program that could not be started.
    if (!std::freopen("answer", "r", stdin) || !std::freopen("console.log", "w", stdout) ||
        !std::freopen("errors.log", "w", stderr))
      _exit(126);
    execl("/usr/bin/time", "time", "-v", "-o", "time_v.txt", pelmarin.c_str(), "../input.inp",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  long own_peak = 0;
  pid_t program = 0;
  int status = 0;
  // With WNOHANG, waitpid() returns 0 while the child still runs and its pid once it has ended;
  // that last call also fills in the status and ends the loop.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    // Right after the fork, time may not have started Pelmarin yet; the lookup is then repeated in
    // the next round. Once found, the pid is kept.
    if (program == 0) program = first_child(pid);
    // VmHWM is itself a high-water mark, so sampling misses only growth after the last sample. The
    // maximum keeps the last good value when the process has gone and vm_hwm_kib() returns 0.
    if (program != 0) own_peak = std::max(own_peak, vm_hwm_kib(program));
    // 10 ms in nanoseconds. An end shortly after a check is noticed only after the pause, so the
    // wall time below can be about 10 ms too long.
    const timespec pause{0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  report["pelmarin.wall"] = since(start);
  // Follows the shell's convention: a normal end gives the exit code, a process killed by signal 9
  // gives 128 + 9 = 137. run_config() accepts nothing but 0.
  report["pelmarin.status"] = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  report["pelmarin.own_peak"] = own_peak;
  std::ifstream times(dir + "/time_v.txt");
  std::string line;
  // Has to match the wording of GNU time, blank after the colon included. If no line matches,
  // "pelmarin.peak" is not set and memory_table() throws when it asks for it.
  const std::string peak_label = "Maximum resident set size (kbytes): ";
  while (std::getline(times, line)) {
    const std::size_t at = line.find(peak_label);
    if (at != std::string::npos)
      report["pelmarin.peak"] = std::atof(line.c_str() + at + peak_label.size());
  }
}

// The sort command SENS builds for the varied parameter `index`: the other varied parameters'
// columns first, this one's last.
std::string sens_sort_command(std::size_t index, const std::string& table) {
  // Column indexes start at 0 and sort's fields at 1. With columns 1, 4 and 7 varied and index 4,
  // the keys are -k2,2g -k8,8g -k5,5g: rows that agree in the other parameters become neighbours,
  // ordered by this one. The "g" compares numbers written with an exponent by value, and LC_ALL=C
  // fixes the decimal point.
  std::string command = " LC_ALL=C sort  ";
  for (std::size_t c : varied_parameter_indexes())
    if (c != index) command += " -k" + std::to_string(c + 1) + "," + std::to_string(c + 1) + "g";
  command += "  -k" + std::to_string(index + 1) + "," + std::to_string(index + 1) + "g ";
  return command + table;
}

// Without a varied parameter this falls back to column 0. The result picks the parameter both for
// SENS and for the sort compared with it, so the two have to use the same value.
std::size_t first_varied_index() {
  const std::vector<std::size_t> varied = varied_parameter_indexes();
  return varied.empty() ? 0 : varied.front();
}

// A copy of an R script that appends the elapsed time after every statement to `times`.
std::string timed_r_script(const std::string& script, const std::string& times) {
  // Works line by line, so the script must hold one complete statement on each line; a timing call
  // put inside a longer statement would break it. The times are cumulative from bench_t0, and
  // since they are appended, the file must not exist from an earlier run.
  std::istringstream in(script);
  std::string out = "bench_t0 <- proc.time()[[3]]\n";
  std::string line;
  while (std::getline(in, line)) {
    out += line + "\n";
    if (line.empty() || line[0] == '#') continue;
    out += "cat(proc.time()[[3]] - bench_t0, \"\\n\", file=\"" + times + "\", append=TRUE)\n";
  }
  return out;
}

// One R analysis by hand on the table of the pipeline's run, statement by statement.
void run_r_by_hand(const std::string& analysis, const std::string& key, Report& report) {
  const std::string dir = "byhand/" + analysis;
  mkdir(dir.c_str(), 0755);
  const std::string from = "module_PCA/" + analysis + "/";
  copy_file(from + "PCA.dat", dir + "/PCA.dat");
  const std::string script = read_all(from + "runfile_PCA.r");
  // The name of the times file is relative because R is started inside this directory.
  write_all(dir + "/timed_PCA.r", timed_r_script(script, "statement_times"));
  record(report, key, measure_shell("cd " + dir + " && R CMD BATCH timed_PCA.r"));
  // The header line of the table is not a row.
  report[key + ".rows"] = count_lines(dir + "/PCA.dat") - 1;
  // "seconds<TAB>statement" for the parent
  std::istringstream lines(script);
  std::ifstream times(dir + "/statement_times");
  std::ofstream profile(key + ".profile");
  std::string line;
  double previous = 0, now = 0;
  while (std::getline(lines, line)) {
    // The same lines are skipped as in timed_r_script(); the two conditions must stay alike, or
    // the times would be assigned to the wrong statements.
    if (line.empty() || line[0] == '#') continue;
    // If R stopped early there are fewer times than statements, and the profile ends with the last
    // one that was timed.
    if (!(times >> now)) break;
    // Turns the cumulative times into durations: 0.10 and 0.35 become 0.100 and 0.250.
    profile << fixed(now - previous, 3) << "\t" << line << "\n";
    previous = now;
  }
}

// The generated programs once by hand on the files of the pipeline's run in `steps`.
void run_programs_by_hand(Report& report) {
  // The programs work on copies in a directory of their own, so the files of the measured steps
  // stay as they are for the comparisons here and in run_one().
  mkdir("byhand", 0755);
  // A link's target is resolved from the directory that holds the link, so "../RESULTS" means
  // steps/RESULTS. It lets the programs use the same relative paths as in the pipeline.
  if (symlink("../RESULTS", "byhand/RESULTS") != 0) std::cerr << "no link byhand/RESULTS\n";
  copy_file("module_SSODE/SSODE.cc", "byhand/SSODE.cc");
  copy_file("module_SENS/SENS.cc", "byhand/SENS.cc");
  copy_file("module_SSODE/make_param_blocks.sh", "byhand/make_param_blocks.sh");
  copy_file("module_SENS/varied_params.par", "byhand/varied_params.par");
  copy_file("module_PCA/extract_PCA_data_sens.sh", "byhand/extract_PCA_data_sens.sh");
  copy_file("graphviz_network.dot", "byhand/graphviz_network.dot");
  record(report, "hand.neato",
         measure_shell("cd byhand && neato -T svg -o graphviz_network.svg graphviz_network.dot"));
  // The order from here on matters: both programs are compiled before they run,
  // make_param_blocks.sh has to write ParameterBlock_CPU1 before SSODE reads it, and SENS has to
  // leave its sorted table before the separate sort is compared with it.
  record(report, "hand.gxx_SSODE", measure_shell("cd byhand && " + str_compile_GSL));
  record(report, "hand.gxx_SENS", measure_shell("cd byhand && g++ SENS.cc -o SENS"));
  record(report, "hand.awk_blocks", measure_shell("cd byhand && sh make_param_blocks.sh"));
  record(report, "hand.SSODE",
         measure_shell("cd byhand && ./SSODE ParameterBlock_CPU1 > results_CPU1"));
  report["hand.SSODE.sets"] = count_lines("byhand/ParameterBlock_CPU1");
  // The comparison is stored as 1 or 0, since the report holds numbers only; section_text() tests
  // it against 0.
  report["hand.SSODE.same"] = same_files("byhand/results_CPU1", "module_SSODE/results_CPU1");
  const std::size_t index = first_varied_index();
  const std::string index_text = std::to_string(index);
  record(report, "hand.SENS",
         measure_shell("cd byhand && ./SENS varied_params.par RESULTS/SteadyState.dat " +
                       index_text + " > sensitivities"));
  // Repeats on its own the sort that is part of the SENS run above, so that its share of that time
  // can be read off.
  record(report, "hand.sort",
         measure_shell("cd byhand && " + sens_sort_command(index, "RESULTS/SteadyState.dat") +
                       " > sorted"));
  report["hand.sort.same"] =
      same_files("byhand/sorted",
                 "byhand/tmp_Results_Parameters_SteadyState_sorted_par" + index_text + ".dat");
  record(report, "hand.awk_extract", measure_shell("cd byhand && sh extract_PCA_data_sens.sh"));
  run_r_by_hand("PCA_SteadyState", "hand.R_SteadyState", report);
  run_r_by_hand("PCA_Sensitivity", "hand.R_Sensitivity", report);
}

// The costs that do not grow with the screen: the launches and R's start.
void measure_fixed_costs(int cpus, Report& report) {
  prepare_launch_environment();
  record(report, "fixed.launch_SSODE",
         measure_shell("mpirun -np " + std::to_string(cpus) + " true"));
  // The process count is counter_sensitivity_threads and not the CPU count. The row label in
  // time_table() writes it as 3, which fits screens with three varied parameters.
  record(report, "fixed.launch_SENS",
         measure_shell("mpirun -np " + std::to_string(counter_sensitivity_threads) + " true"));
  mkdir("r_start", 0755);
  write_all("r_start/empty.r", "\n");
  record(report, "fixed.R_start", measure_shell("cd r_start && R CMD BATCH empty.r"));
}

// Runs in the fresh process started by run_config(). Up to the change into "steps" the paths are
// relative to `dir`, afterwards to "steps". A return of 2 leaves no bench_report, which is how the
// parent learns of the failure.
int run_one(long size, int cpus, bool by_hand, const std::string& dir,
            const std::string& pelmarin) {
  const Screen* screen = find_screen(size);
  if (screen == nullptr || chdir(dir.c_str()) != 0) return 2;
  // The viewer would hold the run until closed: a stand-in that returns at once.
  mkdir("bin", 0755);
  write_all("bin/eog", "#!/bin/sh\nexit 0\n");
  chmod("bin/eog", 0755);
  const char* path = std::getenv("PATH");
  setenv("PATH", (dir + "/bin:" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
  write_all("input.inp", input_text(*screen, cpus));

  Report report;
  mkdir("steps", 0755);
  if (chdir("steps") != 0) return 2;
  // Has to come before the module steps: the forked children inherit the tables it fills in this
  // process.
  report["before_prompt.wall"] = run_steps_before_prompt("../input.inp");
  for (const Step& step : kModuleSteps) record(report, step.name, measure_forked(step.run));
  long sets = 0;
  // The blocks are numbered from 1 to the CPU count, one file each; together their lines give the
  // number of parameter sets.
  for (int k = 1; k <= cpus; ++k)
    sets += count_lines("module_SSODE/ParameterBlock_CPU" + std::to_string(k));
  report["sets"] = sets;
  report["steady_state_lines"] = count_lines("RESULTS/SteadyState.dat");
  report["sensitivity_lines"] = count_lines("RESULTS/Sensitivity.dat");
  report["plots"] = count_files_ending("RESULTS/PCA_SteadyState", ".png") +
                    count_files_ending("RESULTS/PCA_Sensitivity", ".png");
  const long unsettled = count_lines("module_SSODE/uncomplete_runs.par");
  // Seven lines of the file are not counted as sets: 10 lines give 3, while 7 lines or fewer, or a
  // missing file, give 0.
  report["unsettled"] = unsettled > 7 ? unsettled - 7 : 0;
  measure_fixed_costs(cpus, report);
  if (by_hand) run_programs_by_hand(report);

  // The binary gets a directory beside "steps", so the two runs write separate results that can be
  // compared below.
  run_pelmarin_binary(dir + "/binary", pelmarin, report);
  // Becomes 1 only if both tables match byte for byte and the steady-state table has as many lines
  // as there were sets. same_files() is false when a file is missing, so a run without results
  // does not pass as equal.
  report["same_results"] =
      same_files("RESULTS/SteadyState.dat", "../binary/RESULTS/SteadyState.dat") &&
      same_files("RESULTS/Sensitivity.dat", "../binary/RESULTS/Sensitivity.dat") &&
      report["steady_state_lines"] == report["sets"];

  // Written last, so the file exists only when the whole configuration has been worked through.
  std::ofstream out(dir + "/bench_report");
  // The default of 6 digits would round a count such as 1234567 to 1.23457e+06; with 9 digits it
  // comes back exactly.
  out.precision(9);
  for (const auto& entry : report) out << entry.first << " " << entry.second << "\n";
  return 0;
}

// ---- the parent: configurations, tables, results file ----

struct Config {
  long size;
  int cpus;
  // Set for the largest CPU count of each size. Only then does the report contain the "hand."
  // keys.
  bool by_hand;
  // Filled by run_config() from the child's bench_report. The tables read it with at(), which
  // throws on a missing key, so a renamed key has to be changed where it is recorded and where it
  // is read.
  Report report;
  // From the analysis key, such as "hand.R_Sensitivity", to pairs of seconds and statement in the
  // order of the script.
  std::map<std::string, std::vector<std::pair<double, std::string>>> profiles;
};

std::vector<std::pair<double, std::string>> read_profile(const std::string& path) {
  std::vector<std::pair<double, std::string>> statements;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    // Splits at the first tab, so tabs inside an R statement are kept. A missing file gives an
    // empty list.
    const std::size_t tab = line.find('\t');
    if (tab != std::string::npos)
      statements.push_back({std::atof(line.substr(0, tab).c_str()), line.substr(tab + 1)});
  }
  return statements;
}

void run_config(Config& config, const std::string& pelmarin, bool keep) {
  // mkdtemp() writes the final name into this array, so it cannot be a pointer to a string
  // literal.
  char pattern[] = "/tmp/pelmarin-pipeline-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::exit(2);
  const std::string dir = pattern;
  // The order of the arguments has to match the "--one" branch in main(), which expects exactly
  // seven entries in argv including the program name.
  const std::string command = quoted(self_path("pipeline_bench")) + " --one " +
                              std::to_string(config.size) + " " + std::to_string(config.cpus) +
                              " " + (config.by_hand ? "1" : "0") + " " + quoted(dir) + " " +
                              quoted(pelmarin) + " > " + quoted(dir + "/console.log") + " 2> " +
                              quoted(dir + "/errors.log");
  run_command(command);
  std::ifstream in(dir + "/bench_report");
  std::string key;
  double value;
  while (in >> key >> value) config.report[key] = value;
  // An empty report means that the child ended before its last step. In either case the whole
  // benchmark stops, and the directory with the logs is left in place for inspection.
  if (config.report.empty() || config.report["pelmarin.status"] != 0) {
    std::cerr << "configuration " << config.size << " x " << config.cpus << " CPUs failed; see "
              << dir << std::endl;
    std::exit(1);
  }
  // Done for configurations without hand runs too; their files are missing, so they get empty
  // lists and a lookup with at() still finds the keys.
  for (const char* analysis : {"hand.R_SteadyState", "hand.R_Sensitivity"})
    config.profiles[analysis] = read_profile(dir + "/steps/" + analysis + ".profile");
  if (keep)
    std::cerr << "  kept " << dir << std::endl;
  else
    run_command("rm -rf " + quoted(dir));
}

// Counts the trailing zeros and checks that nothing else is left: 1000 gives e = 3 and "10^3";
// 2000 also gives e = 3, but 10^3 is not 2000, so it is written out as "2000".
std::string power_of_ten(long n) {
  int e = 0;
  for (long v = n; v >= 10 && v % 10 == 0; v /= 10) ++e;
  return std::pow(10, e) == n ? "10^" + std::to_string(e) : std::to_string(n);
}

std::string config_name(const Config& c) {
  return power_of_ten(c.size) + " x " + std::to_string(c.cpus);
}

// The steps ran one after another, so their wall times add up. The work before the prompt is not
// included.
double steps_total(const Report& r) {
  double total = 0;
  for (const Step& step : kModuleSteps) total += r.at(std::string(step.name) + ".wall");
  return total;
}

// The two compile steps are counted in full, with whatever else they do. The launches and the R
// start are the separate measurements from measure_fixed_costs(), with one R start although there
// are two analyses.
double fixed_costs(const Report& r) {
  return r.at("write_SSODE.wall") + r.at("write_SENS.wall") + r.at("fixed.launch_SSODE.wall") +
         r.at("fixed.launch_SENS.wall") + r.at("fixed.R_start.wall");
}

const char* dominant_step(const Report& r) {
  const char* name = "";
  // Starting below zero lets even a step of 0 seconds be chosen; with equal times the earlier step
  // wins. The returned pointer refers to a name in kModuleSteps and so outlives the report.
  double longest = -1;
  for (const Step& step : kModuleSteps)
    if (r.at(std::string(step.name) + ".wall") > longest) {
      longest = r.at(std::string(step.name) + ".wall");
      name = step.name;
    }
  return name;
}

// A Markdown table whose columns are padded, so that it reads as well in a terminal.
class Table {
 public:
  // The head is stored as row 0 and sets the number of columns. A later row may have fewer cells,
  // which text() fills with blanks, but must not have more, because the widths are indexed by the
  // cells of each row.
  explicit Table(std::vector<std::string> head) { rows_.push_back(std::move(head)); }
  void add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
  std::string text() const {
    // At least 3 wide, so that the line under the head has three dashes in the first column and
    // "--:" in the others.
    std::vector<std::size_t> width(rows_[0].size(), 3);
    for (const auto& row : rows_)
      for (std::size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], row[c].size());
    std::string out;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
      out += "|";
      for (std::size_t c = 0; c < width.size(); ++c) {
        // The conditional yields a temporary string, not a reference into rows_; binding it to a
        // const reference keeps it alive for the rest of the loop body.
        const std::string& cell = c < rows_[r].size() ? rows_[r][c] : "";
        const std::string fill(width[c] - cell.size(), ' ');
        // Labels are aligned left and figures right: "12" in a column 5 wide becomes "   12".
        out += " " + (c == 0 ? cell + fill : fill + cell) + " |";
      }
      out += "\n";
      if (r == 0) {
        out += "|";
        for (std::size_t c = 0; c < width.size(); ++c)
          out += c == 0 ? " " + std::string(width[c], '-') + " |"
                        : " " + std::string(width[c] - 1, '-') + ": |";
        out += "\n";
      }
    }
    return out;
  }

 private:
  std::vector<std::vector<std::string>> rows_;
};

// Puts out one cell per configuration in the order of `configs`. The heads are built in that same
// order, which is what keeps figures under their own column.
std::vector<std::string> row(const std::string& label, const std::vector<Config>& configs,
                             const std::function<std::string(const Report&)>& cell) {
  std::vector<std::string> cells{label};
  for (const Config& c : configs) cells.push_back(cell(c.report));
  return cells;
}

std::string time_table(const std::vector<Config>& configs) {
  std::vector<std::string> head{"step (wall seconds)"};
  for (const Config& c : configs) head.push_back(config_name(c));
  Table table(head);
  table.add(row("parameter sets enumerated", configs,
                [](const Report& r) { return fixed(r.at("sets"), 0); }));
  table.add(row("reading to diagram (before the prompt)", configs,
                [](const Report& r) { return fixed(r.at("before_prompt.wall"), 3); }));
  for (const Step& step : kModuleSteps)
    table.add(row(step.name, configs, [&step](const Report& r) {
      return fixed(r.at(std::string(step.name) + ".wall"), 3);
    }));
  table.add(row("**all module steps**", configs,
                [](const Report& r) { return fixed(steps_total(r), 2); }));
  table.add(row("CPU seconds of all module steps", configs, [](const Report& r) {
    double cpu = 0;
    // CPU time adds up over processes running at once, so it can exceed the wall time: 4 processes
    // busy for 2 s count as 8 s.
    for (const Step& step : kModuleSteps) cpu += r.at(std::string(step.name) + ".cpu");
    return fixed(cpu, 2);
  }));
  table.add(row("Pelmarin binary, whole run", configs,
                [](const Report& r) { return fixed(r.at("pelmarin.wall"), 2); }));
  // 1000 sets in 4 s of module steps give 250. The time covers the R analyses as well, not just
  // the solver.
  table.add(row("conditions per second (module steps)", configs,
                [](const Report& r) { return fixed(r.at("sets") / steps_total(r), 0); }));
  table.add(row("conditions per second (Pelmarin binary)", configs,
                [](const Report& r) { return fixed(r.at("sets") / r.at("pelmarin.wall"), 0); }));
  table.add(row("fixed costs: compiling (write_SSODE + write_SENS)", configs, [](const Report& r) {
    return fixed(r.at("write_SSODE.wall") + r.at("write_SENS.wall"), 3);
  }));
  table.add(row("fixed costs: launching (mpirun -np C true + mpirun -np 3 true)", configs,
                [](const Report& r) {
                  return fixed(r.at("fixed.launch_SSODE.wall") + r.at("fixed.launch_SENS.wall"), 3);
                }));
  table.add(row("fixed costs: R start (R CMD BATCH on an empty script)", configs,
                [](const Report& r) { return fixed(r.at("fixed.R_start.wall"), 3); }));
  table.add(row("**share of the fixed costs**", configs, [](const Report& r) {
    // Fixed costs of 3 s in a total of 12 s give "25.0 %".
    return fixed(100 * fixed_costs(r) / steps_total(r), 1) + " %";
  }));
  table.add(row("dominant step", configs, [](const Report& r) { return dominant_step(r); }));
  return table.text();
}

std::string memory_table(const std::vector<Config>& configs) {
  std::vector<std::string> head{"peak resident size (MiB)"};
  for (const Config& c : configs) head.push_back(config_name(c));
  Table table(head);
  table.add(row("**Pelmarin itself** (VmHWM, sampled every 10 ms)", configs,
                [](const Report& r) { return mib(r.at("pelmarin.own_peak")); }));
  table.add(row("**Pelmarin and every program it ran** (time -v)", configs,
                [](const Report& r) { return mib(r.at("pelmarin.peak")); }));
  for (const Step& step : kModuleSteps)
    table.add(row(std::string(step.name) + " and its programs", configs, [&step](const Report& r) {
      return mib(r.at(std::string(step.name) + ".peak"));
    }));
  table.add(row("mpirun -np C true", configs,
                [](const Report& r) { return mib(r.at("fixed.launch_SSODE.peak")); }));
  table.add(row("R on an empty script", configs,
                [](const Report& r) { return mib(r.at("fixed.R_start.peak")); }));
  return table.text();
}

struct HandProgram {
  // Has to be one of the keys recorded by run_programs_by_hand(); any other makes hand_table()
  // throw.
  const char* key;
  const char* label;
};

const HandProgram kHandPrograms[] = {
    {"hand.neato", "neato (diagram)"},
    {"hand.gxx_SSODE", "g++ SSODE.cc (with GSL)"},
    {"hand.gxx_SENS", "g++ SENS.cc"},
    {"hand.awk_blocks", "sh make_param_blocks.sh (awk enumeration and split)"},
    {"hand.SSODE", "SSODE on ParameterBlock_CPU1"},
    {"hand.SENS", "SENS on the first varied parameter (with its sort)"},
    {"hand.sort", "its sort alone"},
    {"hand.awk_extract", "sh extract_PCA_data_sens.sh (awk)"},
    {"hand.R_SteadyState", "R CMD BATCH, steady-state table"},
    {"hand.R_Sensitivity", "R CMD BATCH, sensitivity table"},
};

// Takes only configurations with by_hand set, since the others lack the keys read here. The
// pointers refer to the caller's vector, which must not change meanwhile.
std::string hand_table(const std::vector<const Config*>& configs) {
  std::vector<std::string> head{"program run by hand (seconds / MiB)"};
  for (const Config* c : configs) head.push_back(config_name(*c));
  Table table(head);
  for (const HandProgram& program : kHandPrograms) {
    std::vector<std::string> cells{program.label};
    for (const Config* c : configs)
      cells.push_back(fixed(c->report.at(std::string(program.key) + ".wall"), 3) + " s / " +
                      mib(c->report.at(std::string(program.key) + ".peak")));
    table.add(cells);
  }
  std::vector<std::string> per_set{"SSODE: sets in the block / milliseconds per set"};
  std::vector<std::string> rows{"R: rows of the steady-state / sensitivity table"};
  for (const Config* c : configs) {
    const Report& r = c->report;
    // The time includes the start of the solver: 2.5 s for 5000 sets gives 0.5000 ms per set.
    per_set.push_back(fixed(r.at("hand.SSODE.sets"), 0) + " / " +
                      fixed(1000 * r.at("hand.SSODE.wall") / r.at("hand.SSODE.sets"), 4));
    rows.push_back(fixed(r.at("hand.R_SteadyState.rows"), 0) + " / " +
                   fixed(r.at("hand.R_Sensitivity.rows"), 0));
  }
  table.add(per_set);
  table.add(rows);
  return table.text();
}

// The statements of the R script that take at least 2 % of the analysis, largest first.
std::string profile_text(const Config& config) {
  std::string out;
  for (const char* analysis : {"hand.R_Sensitivity", "hand.R_SteadyState"}) {
    // A copy, because it is sorted below while the configuration is const.
    auto statements = config.profiles.at(analysis);
    // The sum of the timed statements, not the wall time of R, so the start of R is left out of
    // the shares. With a total of 10 s, statements below 0.2 s are dropped from the table.
    double total = 0;
    for (const auto& s : statements) total += s.first;
    std::sort(statements.begin(), statements.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    Table table({"statement of runfile_PCA.r", "seconds", "share"});
    for (const auto& s : statements)
      if (s.first >= 0.02 * total)
        table.add({"`" + s.second.substr(0, 70) + "`", fixed(s.first, 2),
                   fixed(100 * s.first / total, 1) + " %"});
    out += std::string("R statement times on the ") +
           (std::strcmp(analysis, "hand.R_Sensitivity") == 0 ? "sensitivity" : "steady-state") +
           " table of " + power_of_ten(config.size) + " conditions (" +
           fixed(config.report.at(std::string(analysis) + ".rows"), 0) + " rows, " +
           fixed(total, 2) + " s of statements):\n\n" + table.text() + "\n";
  }
  return out;
}

std::string today() {
  char text[32];
  const std::time_t now = std::time(nullptr);
  // The date is in the machine's local time zone.
  std::strftime(text, sizeof text, "%Y-%m-%d", std::localtime(&now));
  return text;
}

// The first line of the text is the key by which update_results_file() finds the section to
// replace; changing it would append a second section instead. No later line may begin with "## ",
// because that is taken as the start of the next section.
std::string section_text(const std::vector<Config>& configs, long cores, double minutes,
                         const std::string& arguments, const std::string& load_averages) {
  std::vector<const Config*> by_hand;
  for (const Config& c : configs)
    if (c.by_hand) by_hand.push_back(&c);
  bool all_same = true;
  long unsettled = 0;
  std::string plots;
  for (const Config& c : configs) {
    // The hand comparisons are looked at only where by_hand is set; for the other configurations
    // at() would throw on the missing keys.
    all_same =
        all_same && c.report.at("same_results") != 0 &&
        (!c.by_hand || (c.report.at("hand.SSODE.same") != 0 && c.report.at("hand.sort.same") != 0));
    unsettled += static_cast<long>(c.report.at("unsettled"));
    // Lists differing plot counts once: runs with 10, 10 and 9 plots give "10, 9", so a single
    // number means that the runs agree.
    const std::string count = fixed(c.report.at("plots"), 0);
    if (plots.find(count) == std::string::npos) plots += (plots.empty() ? "" : ", ") + count;
  }
  std::ostringstream out;
  out << "## Whole pipeline\n\n"
      << "Machine: " << cores << " cores (nproc), " << today() << ", load average " << load_averages
      << " (start / end; the machine may be shared)"
      << ". Command: `bench/pipeline_bench.sh" << arguments << "` (" << fixed(minutes, 1)
      << " minutes).\n\n"
      << "The example network (3 nodes, 3 links) with beta_A, gamma_AaB and eta_BaC screened "
         "(10^2 = 5 x 5 x 4, 10^3 = 10^3, 10^4 = 25 x 20 x 20, 10^5 = 50 x 50 x 40, 10^6 = 100^3 "
         "values), answered \"E\"; a column \"10^k x C\" is the screen of 10^k conditions with "
         "CPUs = C. Every module step ran in a forked child waited for with wait4(): its wall "
         "time, CPU time and ru_maxrss, which covers the step and every program it ran and "
         "waited for (ru_maxrss of a waited-for child covers its waited-for descendants; it is "
         "the largest single process, not a sum, and it includes the forked copy of the driver, "
         "about 2 MiB). The Pelmarin binary ran once more per "
         "configuration under /usr/bin/time -v. Fixed costs are the compile steps, mpirun "
         "starting `true` on C and on 3 processes, and R on an empty script; their share is of "
         "the module steps' total.\n\n"
      << time_table(configs) << "\n"
      << memory_table(configs) << "\n"
      << "Each generated program run once by hand on the files of the largest CPU count's run "
         "(its wall time / its peak including the programs it waits for):\n\n"
      << hand_table(by_hand) << "\n";
  // The statement profile is shown for the last size in the order given. The check is needed
  // because back() on an empty vector is undefined.
  if (!by_hand.empty()) out << profile_text(*by_hand.back());
  out << "Results of the step-by-step run equal to those of the Pelmarin binary, every set in "
         "RESULTS/SteadyState.dat, hand-run solver and sort equal to the pipeline's: "
      << (all_same ? "yes" : "NO") << "; PCA plots in RESULTS per run: " << plots
      << ". Unsettled sets: " << unsettled << ".\n";
  return out.str();
}

int usage(const char* program) {
  std::cerr << "usage: " << program
            << " --pelmarin PATH [--with-1e6] [--sizes 100,1000,10000,100000] [--cpus 1,N]"
               " [--results FILE | --no-results] [--keep]\n";
  return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  // The internal mode in which run_config() starts this program again; it is checked first because
  // the option loop below would reject "--one".
  if (argc == 7 && std::strcmp(argv[1], "--one") == 0)
    return run_one(std::atol(argv[2]), std::atoi(argv[3]), std::strcmp(argv[4], "1") == 0, argv[5],
                   argv[6]);

  const long cores = sysconf(_SC_NPROCESSORS_ONLN);
  std::vector<long> sizes = {100, 1000, 10000, 100000};
  std::vector<long> cpu_counts = {1, cores};
  std::string pelmarin, results;
  std::string arguments;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--pelmarin" && has_value) {
      pelmarin = argv[++i];
      continue;
    }
    if (arg == "--results" && has_value) {
      results = argv[++i];
      continue;
    }
    // Of --results and --no-results, the later one on the command line wins.
    if (arg == "--no-results") {
      results.clear();
      continue;
    }
    // Collects the options for the command quoted in the results. The options handled above have
    // already left the loop turn, so the paths of the binary and of the results file do not appear
    // there.
    arguments += " " + arg;
    // The order of options matters: --with-1e6 adds to the list as it stands, and a --sizes after
    // it replaces the whole list.
    if (arg == "--with-1e6")
      sizes.push_back(1000000);
    else if (arg == "--sizes" && has_value)
      sizes = parse_list<long>(argv[++i]);
    else if (arg == "--cpus" && has_value)
      cpu_counts = parse_list<long>(argv[++i]);
    else if (arg == "--keep")
      keep = true;
    else
      return usage(argv[0]);
    // The branch above has already advanced i, so argv[i] is now the option's value and both end
    // up in the quoted command.
    if (arg == "--sizes" || arg == "--cpus") arguments += std::string(" ") + argv[i];
  }
  // Made absolute because the binary is started from another directory, where a relative path
  // would no longer lead to it.
  char absolute[PATH_MAX];
  if (pelmarin.empty() || realpath(pelmarin.c_str(), absolute) == nullptr ||
      access(absolute, X_OK) != 0)
    return usage(argv[0]);
  pelmarin = absolute;
  // Checked here so that a missing program shows at once and not after the module steps of the
  // first configuration.
  if (access("/usr/bin/time", X_OK) != 0) {
    std::cerr << "/usr/bin/time is missing: install the Debian package time" << std::endl;
    return 1;
  }
  // Sorting brings duplicates together, which unique() needs, and puts the largest count last,
  // where the choice of the hand runs expects it: 8,1,8 becomes 1,8. On a machine with one core
  // the default 1,1 shrinks to 1.
  std::sort(cpu_counts.begin(), cpu_counts.end());
  cpu_counts.erase(std::unique(cpu_counts.begin(), cpu_counts.end()), cpu_counts.end());
  // All sizes are checked before the first run, so a wrong one at the end of the list does not
  // cost the time of the others.
  for (long size : sizes)
    if (find_screen(size) == nullptr) {
      std::cerr << "screen sizes: 100, 1000, 10000, 100000, 1000000" << std::endl;
      return 1;
    }

  std::vector<Config> configs;
  // Sizes form the outer loop, so the columns of one size stand side by side in the tables, with
  // the CPU counts rising.
  for (long size : sizes)
    for (long cpus : cpu_counts)
      configs.push_back({size, static_cast<int>(cpus), cpus == cpu_counts.back(), {}, {}});
  const Clock::time_point start = Clock::now();
  const std::string load_at_start = load_average();
  for (Config& config : configs) {
    std::cerr << "running " << config_name(config) << " CPUs ..." << std::flush;
    const Clock::time_point one = Clock::now();
    run_config(config, pelmarin, keep);
    std::cerr << " " << fixed(since(one), 1) << " s" << std::endl;
  }
  const std::string section = section_text(configs, cores, since(start) / 60, arguments,
                                           load_at_start + " / " + load_average());
  // The report goes to standard output in any case and progress to standard error, so redirecting
  // the output gives a clean Markdown text.
  std::cout << section;
  if (!results.empty()) {
    update_results_file(results, section);
    std::cerr << "section \"Whole pipeline\" written into " << results << std::endl;
  }
  return 0;
}
