// Benchmark of the steady-state stage where the fixed step fails: the first
// pass, the check of every row and the second pass on the failed sets.
//
//   rowcheck_bench [--values N] [--cpus 1,4] [--repeat R]
//
// The screen is the benchmarks' example screen with delta_A at 1 and at 16:
// every set with delta_A = 16 blows up in the fixed step, so half the sets
// fail the first pass. A second screen with delta_A = 1 only (every set
// settles) gives the first pass's cost per settled set, against which the
// check's own cost per settled row is set. Configurations are interleaved
// and each figure is the median of the repeats.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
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

namespace {

struct Figures {
  double first_pass = 0;  // execute_SSODE: mpirun with C solver processes
  double stage = 0;       // check_steady_states: g++, mpirun with C check processes, merge
  double compile = 0;     // g++ SSCHECK.cc alone
  // One process started by hand, no launcher:
  double solver = 0;         // SSODE on every set
  double check_settled = 0;  // SSCHECK on the checked table (every row passes the check)
  double check_first = 0;    // SSCHECK on the first pass's table (check and second pass)
  long sets = 0, failed = 0, solved = 0;
};

// The rows whose status ("row TAB status TAB reason") begins with `prefix`.
long count_status(const std::string& prefix) {
  std::ifstream status("RESULTS/SteadyState_status.dat");
  long n = 0;
  std::string line;
  while (std::getline(status, line)) {
    const std::size_t tab = line.find('\t');
    n += tab != std::string::npos && line.compare(tab + 1, prefix.size(), prefix) == 0;
  }
  return n;
}

// One run of the module in a fresh directory `dir`.
Figures run_once(int values, bool half_failing, int cpus, const std::string& dir) {
  Figures f;
  const std::string remove = "rm -rf " + dir;
  run_command(remove);
  mkdir(dir.c_str(), 0755);
  if (chdir(dir.c_str()) != 0) std::exit(1);
  build_screen(values);
  v3_NODES_PARAMS[0][1] =
      half_failing ? std::vector<double>{1, 16, 16} : std::vector<double>{1, 2, 1};
  number_of_CPUs = cpus;
  std::ofstream("resultmap.txt") << "map\n";
  write_runfile_SSODE();
  write_SSODE();
  write_SSODE_parallel_runfile();
  f.first_pass = seconds(execute_SSODE);
  cleanup_SSODE();
  run_command("cp RESULTS/SteadyState.dat first_pass.dat");
  f.stage = seconds(check_steady_states);
  f.sets = count_lines("RESULTS/SteadyState.dat");
  f.solved = count_status("solved-again");
  f.failed = f.sets - count_status("settled");
  run_command(
      "cp module_SSODE/SSCHECK.cc module_SSODE/SSODE . && cat module_SSODE/ParameterBlock_CPU* > "
      "WholeParameterBlock");
  f.compile = seconds([] { run_command("g++ -O2 -o SSCHECK SSCHECK.cc -lgsl -lgslcblas -lm"); });
  f.solver = seconds([] { run_command("./SSODE WholeParameterBlock > /dev/null"); });
  f.check_settled =
      seconds([] { run_command("./SSCHECK RESULTS/SteadyState.dat 0 1 > /dev/null"); });
  f.check_first = seconds([] { run_command("./SSCHECK first_pass.dat 0 1 > /dev/null"); });
  if (chdir("/") != 0) std::exit(1);
  run_command(remove);
  return f;
}

double upper_median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
  int values = 3, repeats = 3;
  std::vector<int> cpu_counts = {1, 4};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--values" && i + 1 < argc)
      values = std::atoi(argv[++i]);
    else if (arg == "--cpus" && i + 1 < argc)
      cpu_counts = parse_list<int>(argv[++i]);
    else if (arg == "--repeat" && i + 1 < argc)
      repeats = std::max(1, std::atoi(argv[++i]));
    else {
      std::cerr << "usage: " << argv[0] << " [--values N] [--cpus 1,4] [--repeat R]\n";
      return 64;
    }
  }
  // The steps print their console lines; the figures go to the real standard output.
  FILE* report = fdopen(dup(STDOUT_FILENO), "w");
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
  // Outside the source tree: the runs leave nothing beside the code.
  const char* tmp = std::getenv("TMPDIR");
  const std::string base =
      std::string(tmp != nullptr ? tmp : "/tmp") + "/rowcheck_bench_" + std::to_string(getpid());

  std::map<std::pair<int, bool>, std::vector<Figures>> runs;
  for (int r = 0; r < repeats; ++r)
    for (int cpus : cpu_counts)
      for (bool half : {true, false})
        runs[{cpus, half}].push_back(run_once(values, half, cpus, base));

  std::fprintf(report,
               "Example screen with %d values per link parameter; medians of %d runs; %ld cores "
               "online.\n\n",
               values, repeats, sysconf(_SC_NPROCESSORS_ONLN));
  std::fprintf(report,
               "| screen | C | sets | failed first pass | solved again | first pass s | check "
               "stage s | of which g++ s | by hand: SSODE ms/set | check ms/settled row | second "
               "pass ms/failed set | check / first pass |\n");
  std::fprintf(report, "|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n");
  for (int cpus : cpu_counts)
    for (bool half : {true, false}) {
      const std::vector<Figures>& all = runs[{cpus, half}];
      auto med = [&all](double Figures::*field) {
        std::vector<double> v;
        for (const Figures& f : all) v.push_back(f.*field);
        return upper_median(v);
      };
      const Figures& any = all.front();
      const double per_set = med(&Figures::solver) / any.sets * 1000;
      const double per_row = med(&Figures::check_settled) / any.sets * 1000;
      const double per_failed =
          any.failed == 0
              ? 0
              : (med(&Figures::check_first) - med(&Figures::check_settled)) / any.failed * 1000;
      std::fprintf(report, "| %s | %d | %ld | %ld | %ld | %s | %s | %s | %s | %s | %s | %s %% |\n",
                   half ? "delta_A 1 and 16" : "delta_A 1 (all settle)", cpus, any.sets, any.failed,
                   any.solved, fixed(med(&Figures::first_pass), 3).c_str(),
                   fixed(med(&Figures::stage), 3).c_str(), fixed(med(&Figures::compile), 3).c_str(),
                   fixed(per_set, 4).c_str(), fixed(per_row, 4).c_str(),
                   any.failed == 0 ? "-" : fixed(per_failed, 4).c_str(),
                   fixed(100 * per_row / per_set, 1).c_str());
    }
  std::fclose(report);
  return 0;
}
