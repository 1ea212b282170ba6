// Benchmark of the global sensitivity step against the sensitivity stage on the same screen.
//
//   global_bench [--conditions 100000,1000000] [--nodes 3] [--varied 3] [--repeat 3] [--keep]
//
// A chain of --nodes nodes whose first --varied basal levels are screened on a grid of about
// --conditions conditions; the steady-state table is generated (positive states, one row in a
// hundred without a steady state) as the solver writes it, so no solver runs. Then, --repeat
// times in turn: the sensitivity stage (write_SENS … cleanup_SENS, number_of_CPUs = the
// machine's cores) and the global step (compute_global_sensitivity in a child process, whose
// peak resident size is its rusage, then plot_global_sensitivity). Medians; and once, the parts
// of the computation: reading the steady-state table, reading the sensitivity table, the
// indices.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_util.h"
#include "network/columns.h"
#include "network/tables.h"
#include "runner/shell.h"
#include "sensitivity/global_effects.h"
#include "sensitivity/global_grid.h"
#include "sensitivity/global_indices.h"
#include "sensitivity/global_run.h"
#include "sensitivity/sens_run.h"
#include "sensitivity/sens_source.h"
#include "testing/network_builder.h"

namespace {

std::string make_scratch_dir() {
  char pattern[] = "/tmp/pelmarin-global-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::exit(2);
  return pattern;
}

// N0 -> N1 -> … with the basal levels of the first `varied` nodes screened, `values` each.
void build_chain(int nodes, int varied, int values) {
  clear_test_network();
  const std::vector<double> one{1, 2, 1};
  for (int n = 0; n < nodes; ++n) {
    const std::vector<double> beta =
        n < varied ? std::vector<double>{0.01, 1.1, 0.01 * std::pow(1.1, values - 1)} : one;
    add_test_node("N" + std::to_string(n), {{"beta", beta}, {"delta", one}});
  }
  for (int n = 0; n + 1 < nodes; ++n)
    add_test_link("N" + std::to_string(n), '+', "N" + std::to_string(n + 1),
                  {{"alpha", one}, {"gamma", one}, {"eta", one}});
  counter_sensitivity_threads = static_cast<int>(varied_parameter_indexes().size());
}

// Every condition of the grid, the last varied parameter fastest, as the solver writes it.
void write_table(const std::string& path) {
  const std::vector<GridAxis> axes = varied_axes();
  std::vector<double> p;
  for (const ColumnParameter& column : parameters_in_column_order())
    p.push_back((*column.range)[0]);
  GridShape shape;
  for (const GridAxis& axis : axes) shape.levels.push_back(axis.values.size());
  const std::vector<std::size_t> strides = shape.strides();
  std::FILE* out = std::fopen(path.c_str(), "w");
  const std::size_t nodes = NODE_NAME.size();
  for (std::size_t cell = 0; cell < shape.cells(); ++cell) {
    double sum = 0;
    for (std::size_t k = 0; k < axes.size(); ++k) {
      p[axes[k].column] = axes[k].values[cell / strides[k] % shape.levels[k]];
      sum += p[axes[k].column] * static_cast<double>(k + 1);
    }
    for (double value : p) std::fprintf(out, " %.9g", value);
    std::fprintf(out, " \t ");
    const bool steady = cell % 100 != 17;
    for (std::size_t n = 0; n < nodes; ++n)
      std::fprintf(out, " %.9g", steady ? sum / (1 + 0.1 * static_cast<double>(n)) + p[0] : 0.0);
    std::fprintf(out, "\n");
  }
  std::fclose(out);
}

// Runs the work in a child process; its wall time and peak resident size.
std::pair<double, long> in_child(const std::function<void()>& work) {
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    work();
    std::fflush(stdout);
    _exit(0);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          usage.ru_maxrss};
}

void bench_screen(long conditions, int nodes, int varied, int repeat, bool keep) {
  const int values = static_cast<int>(
      std::lround(std::pow(static_cast<double>(conditions), 1.0 / static_cast<double>(varied))));
  const std::string dir = make_scratch_dir();
  if (chdir(dir.c_str()) != 0) std::exit(2);
  build_chain(nodes, varied, values);
  number_of_CPUs = static_cast<int>(std::thread::hardware_concurrency());
  run_command("mkdir RESULTS");
  write_table("RESULTS/SteadyState.dat");
  const long cells = count_lines("RESULTS/SteadyState.dat");

  // The steps print their console lines; keep them out of the report.
  std::fflush(stdout);
  const int console = dup(STDOUT_FILENO);
  if (std::freopen("console.log", "w", stdout) == nullptr) std::exit(2);
  std::vector<double> stage, compute, plot;
  long peak = 0;
  for (int r = 0; r < repeat; ++r) {
    run_command("rm -rf module_SENS RESULTS/Sensitivity.dat RESULTS/GlobalSensitivity*");
    stage.push_back(seconds([] {
      write_SENS();
      write_SENS_parallel_runfile();
      execute_SENS();
      cleanup_SENS();
    }));
    const auto [wall, kib] = in_child([] { compute_global_sensitivity(); });
    compute.push_back(wall);
    peak = std::max(peak, kib);
    plot.push_back(seconds([] {
      GlobalSummary summary;
      summary.varied = true;
      plot_global_sensitivity(summary);
    }));
  }
  // The parts of the computation, once.
  double read_table = 0, read_sensitivities = 0, indices = 0;
  in_child([&] {
    Grid grid;
    const std::vector<GridAxis> axes = varied_axes();
    read_table = seconds([&] {
      read_grid("RESULTS/SteadyState.dat", axes, parameter_count(), NODE_NAME.size(), &grid);
    });
    std::vector<std::size_t> columns;
    for (const GridAxis& axis : axes) columns.push_back(axis.column);
    Effects effects;
    read_sensitivities = seconds(
        [&] { read_effects("RESULTS/Sensitivity.dat", columns, NODE_NAME.size(), &effects); });
    indices = seconds([&] {
      const GridCounts counts = count_conditions(grid.shape, grid.values.data());
      for (std::size_t n = 0; n < grid.nodes; ++n)
        node_indices(grid.shape, counts, grid.values.data() + n * grid.shape.cells());
    });
    std::ofstream("parts.txt") << read_table << " " << read_sensitivities << " " << indices;
  });
  std::ifstream("parts.txt") >> read_table >> read_sensitivities >> indices;
  std::fflush(stdout);
  dup2(console, STDOUT_FILENO);
  close(console);

  const double held_kib = 8.0 * static_cast<double>(nodes) * static_cast<double>(cells) / 1024;
  std::printf("%10ld %5d %6d %10ld %9.2f %9.2f %7.2f %7.3f %10ld %10.0f %7.2f %7.2f %7.2f  %s\n",
              cells, nodes, varied, count_lines("RESULTS/Sensitivity.dat"), median(stage),
              median(compute), median(plot), (median(compute) + median(plot)) / median(stage), peak,
              held_kib, read_table, read_sensitivities, indices, load_average().c_str());
  std::fflush(stdout);
  if (chdir("/") != 0) std::exit(2);
  if (!keep) run_command("rm -rf " + quoted(dir));
}

}  // namespace

int main(int argc, char* argv[]) {
  std::vector<long> conditions = {100000, 1000000};
  int nodes = 3, varied = 3, repeat = 3;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--conditions" && i + 1 < argc)
      conditions = parse_list<long>(argv[++i]);
    else if (arg == "--nodes" && i + 1 < argc)
      nodes = std::atoi(argv[++i]);
    else if (arg == "--varied" && i + 1 < argc)
      varied = std::atoi(argv[++i]);
    else if (arg == "--repeat" && i + 1 < argc)
      repeat = std::atoi(argv[++i]);
    else if (arg == "--keep")
      keep = true;
    else {
      std::cerr << "usage: " << argv[0]
                << " [--conditions 100000,1000000] [--nodes 3] [--varied 3] [--repeat 3] [--keep]"
                << std::endl;
      return 1;
    }
  }
  // read s: the steady-state table; sens s: the sensitivity table; idx s: the indices.
  std::cout << "conditions nodes varied sens lines  stage s  global s  plot s   ratio  peak KiB  "
               "held KiB  read s  sens s   idx s  load"
            << std::endl;
  for (long c : conditions) bench_screen(c, nodes, varied, repeat, keep);
  return 0;
}
