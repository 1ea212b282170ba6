// Benchmark of the search for every steady state against the solver's first
// pass on the same screen.
//
//   states_bench [--conditions N] [--cpus 8] [--repeat R] [--keep]
//
// Two screens of about N conditions: a toggle switch (a positive circuit: the
// check of every settled row's basin and the search from 16 points run) and
// the benchmarks' example network (no positive circuit: no search). For each:
// the first pass (mpirun with C solvers), the check of the rows and the
// search step, as the pipeline runs them; then by hand on one process the
// check with and without the basin check, and the peak memory of a search
// process on an eighth and on an eightieth of the rows. Runs interleaved;
// medians. With --keep the last toggle run's directory stays (its path on
// standard error), for timing the search programs on its tables by hand.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "bench/example_screen.h"
#include "network/tables.h"
#include "runner/shell.h"
#include "steadystate/param_blocks.h"
#include "steadystate/rowcheck_run.h"
#include "steadystate/rowcheck_source.h"
#include "steadystate/solver_run.h"
#include "steadystate/solver_source.h"
#include "steadystate/states_run.h"
#include "steadystate/states_source.h"
#include "testing/network_builder.h"

namespace {

struct Figures {
  double first_pass = 0, check = 0, search = 0;
  double check_basin = 0, check_no_basin = 0;  // by hand, one process
  double solver = 0, states = 0;               // by hand, one process
  long search_kib = 0, search_tenth_kib = 0;   // peak memory of one STATES process
  long sets = 0, basin = 0, multistable = 0;
};

// A range of `values` geometric values from `start` to `stop`.
std::vector<double> range(double start, double stop, int values) {
  if (values == 1) return {start, 2, start};
  return {start, std::pow(stop / start, 1.0 / (values - 1)), stop};
}

// A toggle switch A -| B -| A of about `conditions` sets: both alphas and
// deltas and one eta screened.
void build_toggle(long conditions) {
  const int values = std::max(1, static_cast<int>(std::lround(std::pow(conditions, 1.0 / 5))));
  clear_test_network();
  add_test_node("A", {{"beta", {1, 2, 1}}, {"delta", range(0.25, 2, values)}});
  add_test_node("B", {{"beta", {1, 2, 1}}, {"delta", range(0.25, 2, values)}});
  add_test_link(
      "A", '-', "B",
      {{"alpha", range(1, 16, values)}, {"gamma", {1, 2, 1}}, {"eta", range(1, 4, values)}});
  add_test_link("B", '-', "A",
                {{"alpha", range(1, 16, values)}, {"gamma", {1, 2, 1}}, {"eta", {2, 2, 2}}});
}

// The example screen of about `conditions` sets (7 * values^6).
void build_example(long conditions) {
  build_screen(std::max(1, static_cast<int>(std::lround(std::pow(conditions / 7.0, 1.0 / 6)))));
}

// The rows of a status file ("row TAB status TAB reason") whose status and reason, joined by a
// blank, begin with `prefix`.
long count_prefix(const std::string& path, const std::string& prefix) {
  std::ifstream in(path);
  long n = 0;
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    std::string words = line.substr(tab + 1);
    std::replace(words.begin(), words.end(), '\t', ' ');
    n += words.compare(0, prefix.size(), prefix) == 0;
  }
  return n;
}

// The rows of the states table ("row TAB state TAB values…") with a second state.
long count_multistable(const std::string& path) {
  std::ifstream in(path);
  long n = 0;
  for (std::string line; std::getline(in, line);) {
    const std::size_t tab = line.find('\t');
    n += tab != std::string::npos && line.compare(tab, 3, "\t2\t") == 0;
  }
  return n;
}

// Peak resident memory (KiB) of a command run to its end.
long peak_kib(const std::string& command) {
  const pid_t child = fork();
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  return usage.ru_maxrss;
}

Figures run_once(bool toggle, long conditions, int cpus, const std::string& dir, bool keep) {
  Figures f;
  run_command("rm -rf " + dir);
  mkdir(dir.c_str(), 0755);
  if (chdir(dir.c_str()) != 0) std::exit(1);
  if (toggle)
    build_toggle(conditions);
  else
    build_example(conditions);
  number_of_CPUs = cpus;
  std::ofstream("resultmap.txt") << "map\n";
  write_runfile_SSODE();
  // compiled beside the solver, as the pipeline does
  start_SSCHECK();
  start_STATES();
  write_SSODE();
  finish_SSCHECK();
  finish_STATES();
  write_SSODE_parallel_runfile();
  f.first_pass = seconds(execute_SSODE);
  cleanup_SSODE();
  run_command("cp RESULTS/SteadyState.dat first_pass.dat");
  f.check = seconds(check_steady_states);
  f.search = seconds([] { find_every_steady_state(kDefaultStarts); });
  f.sets = count_lines("RESULTS/SteadyState.dat");
  f.basin = count_prefix("RESULTS/SteadyState_status.dat", "solved-again basin");
  f.multistable = count_multistable("RESULTS/SteadyState_states.dat");
  // by hand, one process: the check with and without the basin check
  run_command(
      "cp module_SSODE/SSCHECK.cc . && sed 's/^const bool basin_check = true;/const bool "
      "basin_check = false;/' SSCHECK.cc > SSCHECK_without.cc && g++ -O2 -o SSCHECK SSCHECK.cc "
      "-lgsl -lgslcblas -lm && g++ -O2 -o SSCHECK_without SSCHECK_without.cc -lgsl -lgslcblas -lm");
  f.check_basin = seconds([] { run_command("./SSCHECK first_pass.dat 0 1 > /dev/null"); });
  f.check_no_basin =
      seconds([] { run_command("./SSCHECK_without first_pass.dat 0 1 > /dev/null"); });
  run_command("cat module_SSODE/ParameterBlock_CPU* > every_set");
  f.solver = seconds([] { run_command("module_SSODE/SSODE every_set > /dev/null"); });
  if (toggle)
    f.states = seconds([] {
      run_command(
          "module_SSODE/STATES RESULTS/SteadyState.dat RESULTS/SteadyState_status.dat 0 1 16 > "
          "/dev/null");
    });
  if (toggle) {
    f.search_kib = peak_kib(
        "module_SSODE/STATES RESULTS/SteadyState.dat RESULTS/SteadyState_status.dat 0 8 16 > "
        "/dev/null");
    f.search_tenth_kib = peak_kib(
        "module_SSODE/STATES RESULTS/SteadyState.dat RESULTS/SteadyState_status.dat 0 80 16 > "
        "/dev/null");
  }
  if (chdir("/") != 0) std::exit(1);
  if (keep)
    std::cerr << "kept " << dir << "\n";
  else
    run_command("rm -rf " + dir);
  return f;
}

}  // namespace

int main(int argc, char* argv[]) {
  long conditions = 100000;
  int cpus = 8, repeats = 3;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--conditions" && i + 1 < argc)
      conditions = std::atol(argv[++i]);
    else if (arg == "--cpus" && i + 1 < argc)
      cpus = std::atoi(argv[++i]);
    else if (arg == "--repeat" && i + 1 < argc)
      repeats = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--keep")
      keep = true;
    else {
      std::cerr << "usage: " << argv[0] << " [--conditions N] [--cpus 8] [--repeat R] [--keep]\n";
      return 64;
    }
  }
  FILE* report = fdopen(dup(STDOUT_FILENO), "w");
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
  const char* tmp = std::getenv("TMPDIR");
  const std::string base =
      std::string(tmp != nullptr ? tmp : "/tmp") + "/states_bench_" + std::to_string(getpid());
  std::map<bool, std::vector<Figures>> runs;
  for (int r = 0; r < repeats; ++r)
    for (bool toggle : {true, false})
      runs[toggle].push_back(run_once(toggle, conditions, cpus,
                                      base + (toggle ? "_toggle" : "_example"),
                                      keep && toggle && r + 1 == repeats));

  std::fprintf(report, "%d CPUs; medians of %d runs; %ld cores online.\n\n", cpus, repeats,
               sysconf(_SC_NPROCESSORS_ONLN));
  std::fprintf(
      report,
      "| screen | sets | basin rows | two or more states | first pass s | row check s | "
      "search s | search / first pass | by hand, one process: SSODE s | STATES s | check with "
      "basin s | without s | "
      "search process peak KiB, 1/8 / 1/80 of the rows |\n");
  std::fprintf(report, "|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n");
  for (bool toggle : {true, false}) {
    const std::vector<Figures>& all = runs[toggle];
    auto med = [&all](double Figures::*field) {
      std::vector<double> v;
      for (const Figures& f : all) v.push_back(f.*field);
      return median(v);
    };
    const Figures& any = all.front();
    const std::string memory =
        toggle ? std::to_string(any.search_kib) + " / " + std::to_string(any.search_tenth_kib)
               : "-";
    std::fprintf(report, "| %s | %ld | %ld | %ld | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n",
                 toggle ? "toggle switch" : "example network (no positive circuit)", any.sets,
                 any.basin, any.multistable, fixed(med(&Figures::first_pass), 2).c_str(),
                 fixed(med(&Figures::check), 2).c_str(), fixed(med(&Figures::search), 2).c_str(),
                 fixed(med(&Figures::search) / med(&Figures::first_pass), 2).c_str(),
                 fixed(med(&Figures::solver), 2).c_str(), fixed(med(&Figures::states), 2).c_str(),
                 fixed(med(&Figures::check_basin), 2).c_str(),
                 fixed(med(&Figures::check_no_basin), 2).c_str(), memory.c_str());
  }
  std::fclose(report);
  return 0;
}
