// Pelmarin side by side with bench/screen_in_python.py, the same screen as a Python user would
// script it, on the whole-pipeline screens.
//
//   versus_script_bench --pelmarin PATH (--script PATH | --peer PATH) [--sizes 1000,10000,100000]
//                       [--cpus 1,8] [--runs 3] [--results FILE] [--keep]
//
// For every configuration (screen size x CPUs) the two run in turns, each in a fresh directory
// of its own with the same input file (Pelmarin answered "E", its viewer a program that returns
// at once), `runs` times each, the first of each pair alternating; the medians go into the
// table. Every script run's RESULTS/SteadyState.dat and RESULTS/Sensitivity.dat must equal the
// Pelmarin run's byte for byte. The load average is noted with every configuration, since the
// machine may be shared. The table replaces the section "Side by side with a Python script" of
// the results file.
//
// With --peer the other side is a script of another hand that takes the input file and writes
// SteadyState.dat in Pelmarin's format and its sensitivities as Sensitivity.tsv (parameter,
// start row, end row, the sensitivities, their largest; six significant digits). Its
// SteadyState.dat must equal Pelmarin's byte for byte, and every row of Sensitivity.tsv agree
// with the sensitivities and the largest of the same line of Pelmarin's Sensitivity.dat (see
// agree); the table goes into the section "Side by side with the peer script".
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "bench/pipeline_screens.h"

namespace {

int shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

std::string fresh_dir(const std::string& what) {
  std::string pattern = "/tmp/pelmarin-versus-" + what + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::exit(2);
  return pattern;
}

// One run of `command` in a fresh directory holding the input file; its wall seconds, or -1
// when it failed.
double timed_run(const std::string& dir, const std::string& input, const std::string& command) {
  write_all(dir + "/input.inp", input);
  const auto start = std::chrono::steady_clock::now();
  const int status = shell("cd " + quoted(dir) + " && " + command +
                           " input.inp < answer > console.log 2> errors.log");
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return status == 0 ? wall : -1;
}

// The whitespace-separated words of `text`; "-nan" is spelled "nan".
std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string word; in >> word;) out.push_back(word == "-nan" ? "nan" : word);
  return out;
}

// Two sensitivities as the tables write them (six significant digits) agree: the same text, or
// numbers within 1e-4 of the larger (at least 0.1). Pelmarin's come from the table's
// nine-digit steady states, the peer's from its unrounded ones.
bool agree(const std::string& a, const std::string& b) {
  if (a == b) return true;
  char* end_a = nullptr;
  char* end_b = nullptr;
  const double x = std::strtod(a.c_str(), &end_a), y = std::strtod(b.c_str(), &end_b);
  if (*end_a != 0 || *end_b != 0 || !std::isfinite(x) || !std::isfinite(y)) return false;
  return std::fabs(x - y) <= 1e-4 * std::max({std::fabs(x), std::fabs(y), 0.1});
}

// Pelmarin's Sensitivity.dat and the peer's Sensitivity.tsv hold the same pairs in the same
// order with agreeing sensitivities and largest sensitivity.
bool same_sensitivities(const std::string& pelmarin_table, const std::string& peer_table) {
  std::ifstream ours(pelmarin_table), theirs(peer_table);
  if (!ours || !theirs) return false;
  std::string a, b;
  while (std::getline(ours, a)) {
    if (!std::getline(theirs, b)) return false;
    std::vector<std::string> blocks;
    std::istringstream line(a);
    for (std::string block; std::getline(line, block, '\t');) blocks.push_back(block);
    const std::vector<std::string> theirs_words = words(b);
    if (blocks.size() != 7 || theirs_words.size() < 4) return false;
    std::vector<std::string> expected = words(blocks[2]);
    expected.push_back(words(blocks[1]).at(0));
    if (!std::equal(expected.begin(), expected.end(), theirs_words.begin() + 3, theirs_words.end(),
                    agree))
      return false;
  }
  return !std::getline(theirs, b);
}

struct Config {
  long size;
  int cpus;
  std::vector<double> pelmarin, script;
  bool same = true;
  std::string load;
};

void run_config(Config& c, const std::string& pelmarin, const std::string& script, bool peer,
                int runs, bool keep) {
  const std::string input = input_text(*find_screen(c.size), c.cpus);
  const std::string load_at_start = load_average();
  for (int run = 0; run < runs; ++run) {
    const std::string p = fresh_dir("pelmarin"), s = fresh_dir("script");
    mkdir((p + "/bin").c_str(), 0755);
    write_all(p + "/bin/eog", "#!/bin/sh\nexit 0\n");
    chmod((p + "/bin/eog").c_str(), 0755);
    write_all(p + "/answer", "E\n");
    write_all(s + "/answer", "");
    // "fresh": every run a network's first, with nothing kept but what the build made.
    const char* cache = std::getenv("PELMARIN_COMPILE_CACHE");
    const std::string kept =
        cache != nullptr && std::string(cache) == "fresh" ? fresh_dir("kept") + "/kept" : "";
    const std::string run_pelmarin =
        "PATH=" + quoted(p + "/bin") + ":\"$PATH\" " +
        (kept.empty() ? "" : "PELMARIN_COMPILE_CACHE=" + quoted(kept) + " ") + pelmarin;
    const std::string run_script =
        "/usr/bin/python3 " + script + (peer ? " --outdir PEER --label-max 1000" : "");
    double tp, ts;
    if (run % 2 == 0) {
      tp = timed_run(p, input, run_pelmarin);
      ts = timed_run(s, input, run_script);
    } else {
      ts = timed_run(s, input, run_script);
      tp = timed_run(p, input, run_pelmarin);
    }
    if (tp < 0 || ts < 0) {
      std::cerr << "a run failed: see " << (tp < 0 ? p : s) << std::endl;
      std::exit(1);
    }
    c.pelmarin.push_back(tp);
    c.script.push_back(ts);
    const std::string ours = p + "/RESULTS/", theirs = s + (peer ? "/PEER/" : "/RESULTS/");
    const bool same =
        same_files(ours + "SteadyState.dat", theirs + "SteadyState.dat") &&
        (peer ? same_sensitivities(ours + "Sensitivity.dat", theirs + "Sensitivity.tsv")
              : same_files(ours + "Sensitivity.dat", theirs + "Sensitivity.dat"));
    if (!same) {
      c.same = false;
      std::cerr << "  tables differ: " << ours << " " << theirs << std::endl;
      keep = true;
    }
    if (keep) {
      std::cerr << "  kept " << p << " " << s << std::endl;
    } else {
      shell("rm -rf " + quoted(p) + " " + quoted(s));
    }
  }
  c.load = load_at_start + " / " + load_average();
}

std::string power_of_ten(long n) {
  int e = 0;
  for (long v = n; v >= 10 && v % 10 == 0; v /= 10) ++e;
  return "10^" + std::to_string(e);
}

std::string spread(const std::vector<double>& values) {
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  return fixed(*low, 2) + "–" + fixed(*high, 2);
}

std::string section_text(const std::vector<Config>& configs, long cores, int runs,
                         const std::string& arguments, bool peer) {
  std::ostringstream out;
  bool all_same = true;
  for (const Config& c : configs) all_same = all_same && c.same;
  out << (peer ? "## Side by side with the peer script\n\n"
               : "## Side by side with a Python script\n\n")
      << "Machine: " << cores << " cores (nproc); the machine may be shared, so the load "
      << "average (start / end of the configuration) stands beside every row. Command: "
      << "`bench/pipeline_bench.sh --versus-" << (peer ? "peer" : "script") << arguments << "`.\n\n"
      << "The screens of the whole-pipeline benchmark, run by the Pelmarin binary (answered "
      << (peer ? "\"E\") and by `../shared/bench/peer_screen.py --label-max 1000` (SciPy steady "
                 "states, NumPy log-sensitivities, an SVD PCA and the five plots of each table "
                 "in matplotlib, multiprocessing over the input's CPUs), in turns, "
               : "\"E\") and by `bench/screen_in_python.py` (the same grid, NumPy steady states "
                 "with the same fixed step, NumPy log-sensitivities of the same pairs, NumPy PCA, "
                 "the five plots of each table in matplotlib with SciPy's dendrogram, rows named "
                 "up to 1,000 rows), in turns, ")
      << runs << " runs each, the first of each pair alternating; medians, and the range in "
      << "brackets.\n\n"
      << "| conditions x CPUs | Pelmarin s | Python script s | Pelmarin / script | load average "
         "|\n|---|---:|---:|---:|---:|\n";
  for (const Config& c : configs) {
    const double p = median(c.pelmarin), s = median(c.script);
    out << "| " << power_of_ten(c.size) << " x " << c.cpus << " | " << fixed(p, 2) << " ("
        << spread(c.pelmarin) << ") | " << fixed(s, 2) << " (" << spread(c.script) << ") | "
        << fixed(p / s, 2) << " | " << c.load << " |\n";
  }
  out << (peer ? "\nThe script's SteadyState.dat equal to Pelmarin's RESULTS/SteadyState.dat byte "
                 "for byte, and every row of its Sensitivity.tsv the sensitivities and the "
                 "largest of the same row of RESULTS/Sensitivity.dat (within 1e-4 relative, "
                 "0.1 the least scale: those are computed from the table's nine digits), in "
                 "every run: "
               : "\nRESULTS/SteadyState.dat and RESULTS/Sensitivity.dat of every script run "
                 "equal to the Pelmarin run's byte for byte: ")
      << (all_same ? "yes" : "NO") << ".\n";
  return out.str();
}

int usage(const char* program) {
  std::cerr << "usage: " << program
            << " --pelmarin PATH (--script PATH | --peer PATH) [--sizes 1000,10000,100000]"
               " [--cpus 1,8] [--runs 3] [--results FILE] [--keep]\n";
  return 1;
}

std::string absolute(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) == nullptr ? "" : resolved;
}

}  // namespace

int main(int argc, char* argv[]) {
  std::vector<long> sizes = {1000, 10000, 100000}, cpu_counts = {1, 8};
  std::string pelmarin, script, results, arguments;
  int runs = 3;
  bool keep = false, peer = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--pelmarin" && has_value) {
      pelmarin = absolute(argv[++i]);
    } else if ((arg == "--script" || arg == "--peer") && has_value) {
      peer = arg == "--peer";
      script = absolute(argv[++i]);
    } else if (arg == "--results" && has_value) {
      results = argv[++i];
    } else if (arg == "--keep") {
      keep = true;
    } else if ((arg == "--sizes" || arg == "--cpus" || arg == "--runs") && has_value) {
      arguments += " " + arg + " " + argv[i + 1];
      if (arg == "--sizes") sizes = parse_list<long>(argv[++i]);
      if (arg == "--cpus") cpu_counts = parse_list<long>(argv[++i]);
      if (arg == "--runs") runs = std::atoi(argv[++i]);
    } else {
      return usage(argv[0]);
    }
  }
  if (pelmarin.empty() || script.empty() || runs < 1) return usage(argv[0]);
  for (long size : sizes)
    if (find_screen(size) == nullptr) {
      std::cerr << "screen sizes: 100, 1000, 10000, 100000, 1000000" << std::endl;
      return 1;
    }
  if (shell("/usr/bin/python3 -c 'import numpy, scipy, matplotlib' 2> /dev/null") != 0) {
    std::cerr << "the script needs python3-numpy, python3-scipy and python3-matplotlib"
              << std::endl;
    return 1;
  }
  std::vector<Config> configs;
  for (long size : sizes)
    for (long cpus : cpu_counts)
      configs.push_back({size, static_cast<int>(cpus), {}, {}, true, ""});
  for (Config& c : configs) {
    std::cerr << "running " << power_of_ten(c.size) << " x " << c.cpus << " CPUs ..." << std::flush;
    const double took = seconds([&] { run_config(c, pelmarin, script, peer, runs, keep); });
    std::cerr << " " << fixed(took, 1) << " s" << std::endl;
  }
  const std::string section =
      section_text(configs, sysconf(_SC_NPROCESSORS_ONLN), runs, arguments, peer);
  std::cout << section;
  if (!results.empty()) {
    update_results_file(results, section);
    std::cerr << "section \"" << section.substr(3, section.find('\n') - 3) << "\" written into "
              << results << std::endl;
  }
  bool all_same = true;
  for (const Config& c : configs) all_same = all_same && c.same;
  return all_same ? 0 : 1;
}
