// The analysis stage before and after it was made faster, on the result tables of real runs:
//   analysis_bench SOURCE_DIR RUNS RUN_DIR...
//   analysis_bench --write-input SIZE CPUS   (the pipeline benchmark's input of that size)
// Each RUN_DIR holds the input file in.inp of a screen of the example network's shape and the
// RESULTS of its complete run. For every run directory, in RUNS interleaved rounds, "before"
// runs the earlier extraction (tests/testdata/extract_PCA_data.before.sh: awk, sed twice, cat)
// and the earlier script (R CMD BATCH with its saved workspace) and "after" the module's own
// steps (extract_PCA_data, write_runfile_PCA, execute_PCA, cleanup_PCA); every plot and table of
// both is compared byte for byte. Prints a Markdown table of the medians.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "bench/pipeline_screens.h"
#include "network/reader.h"
#include "network/tables.h"
#include "pca/analysis.h"
#include "pca/extract.h"

namespace {

int shell(const std::string& command) { return std::system(command.c_str()); }

const char* const kTables[] = {"SteadyState", "Sensitivity"};
const char* const kPlots[] = {"histogram.png", "scores.png", "biplot.png", "loadings.png",
                              "loadings-hc.png"};

long data_rows(const std::string& path) { return count_lines(path) - 1; }

// The earlier stage in `dir`, which holds RESULTS: its extraction, then both analyses at once.
void before(const std::string& source, const std::string& dir, double* extract, double* r) {
  *extract = seconds([&] {
    shell("cd " + dir + " && sh " + source + "/tests/testdata/extract_PCA_data.before.sh");
  });
  std::string both;
  for (const char* table : kTables) {
    const std::string analysis = dir + "/PCA_" + table;
    const std::string data = dir + "/PCA_" + table + ".dat";
    const char* script = data_rows(data) > 1000 ? "points.before" : "before";
    shell("mkdir " + analysis + " && cp " + data + " " + analysis + "/PCA.dat && cp " + source +
          "/tests/testdata/runfile_PCA.r." + script + " " + analysis + "/runfile_PCA.r");
    both += "(cd " + analysis + " && R CMD BATCH runfile_PCA.r) & ";
  }
  *r = seconds([&] { shell(both + "wait"); });
}

// The module's own steps, run in `dir`.
void after(const std::string& dir, double* extract, double* r) {
  char previous[4096];
  if (!getcwd(previous, sizeof previous) || chdir(dir.c_str()) != 0) std::exit(1);
  *extract = seconds(extract_PCA_data);
  *r = seconds([] {
    write_runfile_PCA();
    execute_PCA();
    cleanup_PCA();
  });
  if (chdir(previous) != 0) std::exit(1);
}

// Whether every table and plot of the earlier stage in `old_dir` equals the module's in `dir`.
bool same_stage_files(const std::string& old_dir, const std::string& dir) {
  bool same = true;
  for (const char* table : kTables) {
    const std::string t = table;
    same &= shell("cmp -s " + old_dir + "/PCA_" + t + ".dat " + dir + "/module_PCA/PCA_" + t +
                  "/PCA.dat") == 0;
    for (const char* plot : kPlots)
      same &= shell("cmp -s " + old_dir + "/PCA_" + t + "/" + plot + " " + dir + "/RESULTS/PCA_" +
                    t + "/" + plot) == 0;
  }
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  // The input file of the pipeline benchmark's screen of that size.
  if (argc == 4 && std::string(argv[1]) == "--write-input") {
    const Screen* screen = find_screen(std::atol(argv[2]));
    if (!screen) return 1;
    std::cout << input_text(*screen, std::atoi(argv[3]));
    return 0;
  }
  if (argc < 4) {
    std::cerr << "usage: analysis_bench SOURCE_DIR RUNS RUN_DIR...\n";
    return 1;
  }
  const std::string source = argv[1];
  const int runs = std::atoi(argv[2]);
  std::cout << "| conditions | steady-state rows | sensitivity rows | extraction before s | "
               "extraction after s | R before s | R after s | stage before s | stage after s | "
               "after / before | same bytes |\n"
               "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|:---|\n";
  for (int d = 3; d < argc; ++d) {
    const std::string run = argv[d];
    reset_network_tables();  // the tables of the previous run directory
    if (load_network(run + "/in.inp")) {
      std::cerr << run << "/in.inp is refused\n";
      return 1;
    }
    std::vector<double> extract_old, extract_new, r_old, r_new;
    bool same = true;
    for (int round = 0; round < runs; ++round) {
      const std::string old_dir = run + "/bench_before", new_dir = run + "/bench_after";
      for (const std::string& dir : {old_dir, new_dir})
        shell("rm -rf " + dir + " && mkdir -p " + dir + "/RESULTS && ln -s ../../RESULTS/" +
              "SteadyState.dat ../../RESULTS/Sensitivity.dat " + dir + "/RESULTS/");
      double e = 0, r = 0;
      // Interleaved, the order turned every round.
      for (int side = 0; side < 2; ++side) {
        if ((side + round) % 2 == 0) {
          before(source, old_dir, &e, &r);
          extract_old.push_back(e);
          r_old.push_back(r);
        } else {
          after(new_dir, &e, &r);
          extract_new.push_back(e);
          r_new.push_back(r);
        }
      }
      same &= same_stage_files(old_dir, new_dir);
    }
    const double old_stage = median(extract_old) + median(r_old);
    const double new_stage = median(extract_new) + median(r_new);
    std::cout << "| " << count_lines(run + "/RESULTS/SteadyState.dat") << " | "
              << data_rows(run + "/bench_after/module_PCA/PCA_SteadyState/PCA.dat") << " | "
              << data_rows(run + "/bench_after/module_PCA/PCA_Sensitivity/PCA.dat") << " | "
              << fixed(median(extract_old), 2) << " | " << fixed(median(extract_new), 2) << " | "
              << fixed(median(r_old), 2) << " | " << fixed(median(r_new), 2) << " | "
              << fixed(old_stage, 2) << " | " << fixed(new_stage, 2) << " | "
              << fixed(new_stage / old_stage, 2) << " | " << (same ? "yes" : "NO") << " |"
              << std::endl;
  }
  return 0;
}
