// Benchmark of the sensitivity module.
//
//   sens_bench [--rows 100000,1000000,2000000] [--values 5] [--keep]
//
// 1. The program SENS on generated steady-state tables of the example network's shape (15
//    parameters, 3 nodes, three parameters varied on a grid): wall time, the peak resident size
//    of SENS itself (VmHWM, read while it runs) and of SENS with the sort it starts (the rusage of
//    the reaped process tree), and the time of the sort alone.
// 2. The whole sensitivity stage against the whole steady-state stage on one screen: the screen
//    of the steady-state benchmark (beta_A 7 values, gamma and eta of the three links --values
//    values each), number_of_CPUs = the machine's cores, every real step in the pipeline's order.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_util.h"
#include "bench/example_screen.h"
#include "network/columns.h"
#include "network/tables.h"
#include "runner/shell.h"
#include "sensitivity/sens_run.h"
#include "sensitivity/sens_source.h"
#include "steadystate/param_blocks.h"
#include "steadystate/solver_run.h"
#include "steadystate/solver_source.h"
#include "testing/network_builder.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string make_scratch_dir() {
  char pattern[] = "/tmp/pelmarin-sens-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::exit(2);
  return pattern;
}

// The example network with three parameters varied (parameter indexes 3, 4 and 10) on a grid of
// `values` values each, written as the solver writes its lines; positive steady states.
void write_grid_table(int values, const std::string& path) {
  build_example_network();
  v3_NODES_PARAMS[0][0] = {0.001, 1.05, 0.001 * std::pow(1.05, values - 1)};
  v3_NODES_PARAMS[1][0] = {0.001, 1.1, 0.001 * std::pow(1.1, values - 1)};
  v3_LINKS_PARAMS[1][1] = {0.01, 1.2, 0.01 * std::pow(1.2, values - 1)};
  const std::vector<ColumnParameter> columns = parameters_in_column_order();
  std::vector<double> p;
  for (const ColumnParameter& column : columns) p.push_back((*column.range)[0]);
  std::FILE* out = std::fopen(path.c_str(), "w");
  for (int a = 0; a < values; ++a) {
    for (int b = 0; b < values; ++b) {
      for (int g = 0; g < values; ++g) {
        p[3] = 0.001 * std::pow(1.05, a);
        p[4] = 0.001 * std::pow(1.1, b);
        p[10] = 0.01 * std::pow(1.2, g);
        for (double value : p) std::fprintf(out, " %.9g", value);
        std::fprintf(out, " \t  %.9g %.9g %.9g\n", p[3], p[4] / (p[3] + p[10]), 1 + p[10] * p[4]);
      }
    }
  }
  std::fclose(out);
}

struct SensMeasure {
  double wall = 0;
  long own_kib = 0;   // SENS itself
  long tree_kib = 0;  // the largest of SENS, its shell and the sort
  long lines = 0;
};

// Runs "./SENS varied_params.par table.dat «index»" and watches its high-water mark.
SensMeasure measure_sens(const std::string& index) {
  SensMeasure m;
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (std::freopen("sens_out", "w", stdout) == nullptr) _exit(126);
    execl("./SENS", "./SENS", "varied_params.par", "table.dat", index.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  for (;;) {
    m.own_kib = std::max(m.own_kib, vm_hwm_kib(pid));
    if (wait4(pid, &status, WNOHANG, &usage) == pid) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  m.wall = std::chrono::duration<double>(Clock::now() - start).count();
  m.tree_kib = usage.ru_maxrss;
  m.lines = count_lines("sens_out");
  return m;
}

void bench_program(const std::vector<long>& row_counts, bool keep) {
  std::cout << "1. SENS on a generated steady-state table (15 parameters, 3 nodes; index 4, whose "
               "sort has two other keys)"
            << std::endl;
  std::cout << "      rows  lines out   SENS s  sort alone s  SENS peak KiB  with sort KiB"
            << std::endl;
  for (long rows : row_counts) {
    const int values = static_cast<int>(std::lround(std::cbrt(static_cast<double>(rows))));
    const std::string dir = make_scratch_dir();
    if (chdir(dir.c_str()) != 0) std::exit(2);
    write_grid_table(values, "table.dat");
    write_SENS_parallel_runfile();  // varied_params.par for this network
    write_SENS();
    const double sort_alone = seconds(
        [] { run_command("LC_ALL=C sort -k4,4g -k11,11g -k5,5g table.dat > sorted_alone"); });
    const SensMeasure m = measure_sens("4");
    std::printf("%10ld %10ld %8.2f %13.2f %14ld %14ld\n", count_lines("table.dat"), m.lines, m.wall,
                sort_alone, m.own_kib, m.tree_kib);
    std::fflush(stdout);
    if (chdir("/") != 0) std::exit(2);
    if (!keep) run_command("rm -rf " + quoted(dir));
  }
  std::cout << std::endl;
}

void bench_stages(int values, bool keep) {
  const std::string dir = make_scratch_dir();
  if (chdir(dir.c_str()) != 0) std::exit(2);
  build_screen(values);
  counter_sensitivity_threads += static_cast<int>(varied_parameter_indexes().size());
  number_of_CPUs = static_cast<int>(std::thread::hardware_concurrency());
  std::ofstream("resultmap.txt") << "\n";  // cleanup_SSODE files it into RESULTS

  // The steps print their console lines; keep them out of the report.
  std::fflush(stdout);
  const int console = dup(STDOUT_FILENO);
  if (std::freopen("console.log", "w", stdout) == nullptr) std::exit(2);
  const double steady = seconds([] {
    write_runfile_SSODE();
    write_SSODE();
    write_SSODE_parallel_runfile();
    execute_SSODE();
    cleanup_SSODE();
  });
  const double sens_compile = seconds(write_SENS);
  const double sens_rest = seconds([] {
    write_SENS_parallel_runfile();
    execute_SENS();
    cleanup_SENS();
  });
  std::fflush(stdout);
  dup2(console, STDOUT_FILENO);
  close(console);

  const double sensitivity = sens_compile + sens_rest;
  std::cout << "2. Stages on one screen (beta_A 7 values, gamma and eta of the three links "
            << values << " values each; " << number_of_CPUs << " CPUs)" << std::endl;
  std::cout << "   sets " << count_lines("RESULTS/SteadyState.dat") << ", sensitivity processes "
            << counter_sensitivity_threads << ", sensitivity lines "
            << count_lines("RESULTS/Sensitivity.dat") << std::endl;
  std::cout << "   steady-state stage " << fixed(steady, 2) << " s; sensitivity stage "
            << fixed(sensitivity, 2) << " s (compile " << fixed(sens_compile, 2) << " s, run "
            << fixed(sens_rest, 2) << " s); ratio " << fixed(sensitivity / steady, 3) << std::endl;
  if (chdir("/") != 0) std::exit(2);
  if (!keep) run_command("rm -rf " + quoted(dir));
}

}  // namespace

int main(int argc, char* argv[]) {
  std::vector<long> rows = {100000, 1000000, 2000000};
  int values = 5;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--rows" && i + 1 < argc)
      rows = parse_list<long>(argv[++i]);
    else if (arg == "--values" && i + 1 < argc)
      values = std::atoi(argv[++i]);
    else if (arg == "--keep")
      keep = true;
    else {
      std::cerr << "usage: " << argv[0] << " [--rows 100000,1000000,2000000] [--values 5] [--keep]"
                << std::endl;
      return 1;
    }
  }
  bench_program(rows, keep);
  if (values > 0) bench_stages(values, keep);
  return 0;
}
