// Benchmark of the steady-state module on the example network: times every
// stage of the real steps for several core counts, compares the parallel
// solver stage with C solver processes started by hand on the same blocks,
// and records the peak memory of the driving process.
//
//   steadystate_bench [--values N] [--cpus 1,2,4,8] [--memory 3,4,5] [--repeat R] [--keep]
//
// Each configuration runs in a fresh process of its own (started as
// "steadystate_bench --one C N R DIR"), so that its peak resident size is its
// own and not that of an earlier, larger configuration.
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
#include <fstream>
#include <functional>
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
#include "steadystate/solver_run.h"
#include "steadystate/solver_source.h"
#include "testing/network_builder.h"

namespace {

bool same_content(const std::string& a, const std::string& b) {
  std::ifstream one(a, std::ios::binary), other(b, std::ios::binary);
  if (!one || !other) return false;
  char x[1 << 16], y[1 << 16];
  for (;;) {
    one.read(x, sizeof x);
    other.read(y, sizeof y);
    if (one.gcount() != other.gcount()) return false;
    if (one.gcount() == 0) return true;
    if (std::memcmp(x, y, static_cast<std::size_t>(one.gcount())) != 0) return false;
  }
}

long peak_rss_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// C solver processes on the pipeline's blocks, started directly and waited
// for: what the solver stage costs without the launcher, on this machine now.
// They work in a directory of their own, where their unsettled sets go.
double ceiling_seconds(int cpus) {
  mkdir("ceiling", 0755);
  return seconds([cpus] {
    std::vector<pid_t> children;
    for (int k = 1; k <= cpus; ++k) {
      const std::string block = "../ParameterBlock_CPU" + std::to_string(k);
      const std::string out = "results_CPU" + std::to_string(k);
      const pid_t pid = fork();
      if (pid == 0) {
        if (chdir("ceiling") != 0 || std::freopen(out.c_str(), "w", stdout) == nullptr) _exit(126);
        execl("../SSODE", "../SSODE", block.c_str(), static_cast<char*>(nullptr));
        _exit(127);
      }
      children.push_back(pid);
    }
    for (pid_t pid : children) waitpid(pid, nullptr, 0);
  });
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One configuration: the module's steps in the pipeline's order, in `dir`.
// The machine may be shared, so the stages that scale with the number of sets
// are repeated, the solver stage alternating with its ceiling, and the
// report gives the best of each (and the median of the solver/ceiling ratio).
int run_one(int cpus, int values, int repeats, const std::string& dir) {
  if (chdir(dir.c_str()) != 0) return 2;
  build_screen(values);
  number_of_CPUs = cpus;
  std::map<std::string, double> report;
  report["script"] = seconds(write_runfile_SSODE);
  report["compile"] = seconds(write_SSODE);
  std::vector<double> blocks, solver, ceiling, ratio, net_ratio, launcher;
  int pairs_met = 0;
  for (int r = 0; r < repeats; ++r) {
    blocks.push_back(seconds(write_SSODE_parallel_runfile));
    // Alternate which of the pair goes first, so that a drift of the machine's
    // load favours neither.
    double pipeline = 0, by_hand = 0;
    if (r % 2 == 1) pipeline = seconds(execute_SSODE);
    by_hand = ceiling_seconds(cpus);
    if (r % 2 == 0) pipeline = seconds(execute_SSODE);
    const double start =
        seconds([cpus] { run_launch("mpirun -np " + std::to_string(cpus) + " true"); });
    solver.push_back(pipeline);
    ceiling.push_back(by_hand);
    launcher.push_back(start);
    ratio.push_back(pipeline / by_hand);
    net_ratio.push_back((pipeline - start) / by_hand);
    pairs_met += pipeline <= 1.1 * by_hand + start;
  }
  report["blocks"] = *std::min_element(blocks.begin(), blocks.end());
  report["solver"] = *std::min_element(solver.begin(), solver.end());
  report["ceiling"] = *std::min_element(ceiling.begin(), ceiling.end());
  report["launcher"] = *std::min_element(launcher.begin(), launcher.end());
  report["ratio_median"] = median(ratio);
  report["net_ratio_median"] = median(net_ratio);
  report["pairs_met"] = pairs_met;
  report["repeats"] = repeats;
  report["collect"] = seconds(cleanup_SSODE);
  // The driver's own high-water mark, taken before the checks below read files.
  report["rss_kib"] = peak_rss_kib();
  long sets = 0;
  for (int k = 1; k <= cpus; ++k)
    sets += count_lines("module_SSODE/ParameterBlock_CPU" + std::to_string(k));
  report["sets"] = sets;
  report["lines"] = count_lines("RESULTS/SteadyState.dat");
  const long unsettled = count_lines("uncomplete_runs.par");
  report["unsettled"] = unsettled > 7 ? unsettled - 7 : 0;
  int differing = 0;
  for (int k = 1; k <= cpus; ++k) {
    const std::string name = "results_CPU" + std::to_string(k);
    differing += !same_content("ceiling/" + name, "module_SSODE/" + name);
  }
  report["differing_blocks"] = differing;

  std::ofstream out("bench_report");
  out.precision(6);
  for (const auto& entry : report) out << entry.first << " " << entry.second << "\n";
  return 0;
}

// Runs one configuration in a fresh process and directory; returns its report.
std::map<std::string, double> measure(int cpus, int values, int repeats, bool keep) {
  char pattern[] = "/tmp/pelmarin-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::exit(2);
  const std::string dir = pattern;
  const std::string command = quoted(self_path("steadystate_bench")) + " --one " +
                              std::to_string(cpus) + " " + std::to_string(values) + " " +
                              std::to_string(repeats) + " " + quoted(dir) + " > " +
                              quoted(dir + "/console.log") + " 2> " + quoted(dir + "/errors.log");
  run_command(command);
  std::map<std::string, double> report;
  std::ifstream in(dir + "/bench_report");
  std::string key;
  double value;
  while (in >> key >> value) report[key] = value;
  if (report.empty()) {
    std::cerr << "configuration " << cpus << " CPUs failed; see " << dir << std::endl;
    std::exit(1);
  }
  if (keep)
    std::cerr << "kept " << dir << std::endl;
  else
    run_command("rm -rf " + quoted(dir));
  return report;
}

double load_now() {
  double load = 0;
  std::ifstream("/proc/loadavg") >> load;
  return load;
}

std::string pad(const std::string& text, std::size_t width) {
  return std::string(text.size() < width ? width - text.size() : 0, ' ') + text;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc == 6 && std::strcmp(argv[1], "--one") == 0)
    return run_one(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), argv[5]);

  int values = 4;
  std::vector<int> cpu_counts = {1, 2, 4, 8};
  std::vector<int> memory_values = {3, 4, 5};
  int repeats = 3;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--values" && i + 1 < argc)
      values = std::atoi(argv[++i]);
    else if (arg == "--cpus" && i + 1 < argc)
      cpu_counts = parse_list<int>(argv[++i]);
    else if (arg == "--memory" && i + 1 < argc)
      memory_values = parse_list<int>(argv[++i]);
    else if (arg == "--repeat" && i + 1 < argc)
      repeats = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--keep")
      keep = true;
    else {
      std::cerr << "usage: " << argv[0]
                << " [--values N] [--cpus 1,2,4,8] [--memory 3,4,5] [--repeat R] [--keep]"
                << std::endl;
      return 1;
    }
  }

  std::cout << "Steady-state module on the example network: beta_A 7 values, gamma and eta of "
               "the three links "
            << values << " values each" << std::endl;
  std::cout
      << "Times in seconds, each the best of " << repeats
      << " runs. enum: writing make_param_blocks.sh and running it (enumeration and split).\n"
         "solver: execute_SSODE. ceiling: C solver processes started by hand on the same blocks,\n"
         "alternating with the solver stage. ratio: solver / ceiling of the best runs; paired: "
         "median over the runs\n"
         "of solver / ceiling. launch: mpirun -np C true. target: per run, solver <= 1.1 * "
         "ceiling + launch\n"
         "(runs that met it / runs). load: the machine's 1-minute load average before the "
         "configuration.\n"
      << std::endl;
  const char* const head[] = {"CPUs",    "sets",   "enum",    "compile", "solver",
                              "collect", "sets/s", "speedup", "ceiling", "ratio",
                              "paired",  "launch", "target",  "load",    "RSS KiB"};
  const std::size_t columns = sizeof head / sizeof head[0];
  const std::size_t width[] = {4, 7, 6, 7, 7, 7, 7, 7, 7, 6, 6, 6, 6, 5, 7};
  for (std::size_t c = 0; c < columns; ++c) std::cout << pad(head[c], width[c]) << " ";
  std::cout << std::endl;

  double one_core_solver_per_set = 0;
  double one_core_solver = 0;
  double worst_enum_share = 0;
  bool all_correct = true;
  for (int cpus : cpu_counts) {
    const double load = load_now();
    std::map<std::string, double> r = measure(cpus, values, repeats, keep);
    const double sets = r["sets"];
    const double enumeration = r["script"] + r["blocks"];
    if (cpus == 1) {
      one_core_solver = r["solver"];
      one_core_solver_per_set = r["solver"] / sets;
    }
    const std::string cells[] = {
        std::to_string(cpus),
        fixed(sets, 0),
        fixed(enumeration, 3),
        fixed(r["compile"], 3),
        fixed(r["solver"], 3),
        fixed(r["collect"], 3),
        fixed(sets / r["solver"], 0),
        one_core_solver > 0 ? fixed(one_core_solver / r["solver"], 2) : "-",
        fixed(r["ceiling"], 3),
        fixed(r["solver"] / r["ceiling"], 3),
        fixed(r["ratio_median"], 3),
        fixed(r["launcher"], 3),
        fixed(r["pairs_met"], 0) + "/" + fixed(r["repeats"], 0),
        fixed(load, 1),
        fixed(r["rss_kib"], 0),
    };
    for (std::size_t c = 0; c < columns; ++c) std::cout << pad(cells[c], width[c]) << " ";
    std::cout << std::endl;
    if (one_core_solver_per_set > 0)
      worst_enum_share = std::max(worst_enum_share, enumeration / sets / one_core_solver_per_set);
    if (r["lines"] != sets || r["differing_blocks"] != 0) all_correct = false;
    if (r["unsettled"] > 0) std::cout << "     (" << r["unsettled"] << " sets unsettled)\n";
  }
  std::cout << std::endl;
  if (one_core_solver_per_set > 0)
    std::cout << "enumeration and split per set / one-core solver time per set: worst "
              << fixed(worst_enum_share, 4)
              << " (target <= 0.05: " << (worst_enum_share <= 0.05 ? "met" : "MISSED") << ")"
              << std::endl;
  std::cout << "every set in RESULTS/SteadyState.dat and hand-started solvers giving the same "
               "lines: "
            << (all_correct ? "yes" : "NO") << std::endl
            << std::endl;

  const int memory_cpus = cpu_counts.empty() ? 1 : cpu_counts.back();
  std::cout << "Peak resident size of the driving process against the number of sets ("
            << memory_cpus << " CPUs):" << std::endl;
  for (int n : memory_values) {
    std::map<std::string, double> r = measure(memory_cpus, n, 1, keep);
    std::cout << pad(fixed(r["sets"], 0), 9) << " sets: " << fixed(r["rss_kib"], 0)
              << " KiB (solver " << fixed(r["solver"], 3) << " s)" << std::endl;
  }
  return 0;
}
