// Pelmarin side by side with bench/screen_in_python.py, the same screen as a Python user would
// script it, on the whole-pipeline screens.
//
//   versus_script_bench --pelmarin PATH (--script PATH | --peer PATH) [--sizes 1000,10000,100000]
//                       [--cpus 1,8] [--runs 3] [--pin | --cores N] [--before PATH --before-label
//                       TEXT] [--kept] [--label TEXT] [--command TEXT] [--results FILE] [--keep]
//
// For every configuration (screen size x CPUs) the programs run in turns, each in a fresh
// directory of its own with the same input file (Pelmarin answered "E", its viewer a program
// that returns at once), `runs` times each, the order rotating from one round to the next; the
// medians go into the table, one pair of columns (Pelmarin / script seconds, and their ratio) for
// every Pelmarin compared: the binary of --before, then --pelmarin; with --kept each of them
// once as a network's first run (a fresh directory of kept programs every run) and once with the
// programs kept by a run before the rounds. Every script run's RESULTS/SteadyState.dat and
// RESULTS/Sensitivity.dat must equal the Pelmarin runs' byte for byte. With --pin every run of a
// configuration is confined (`taskset`) to as many of the cores this process may use as the
// configuration's CPUs, with --cores N to N of them. The load average is noted before and after
// every configuration, since the machine may be shared; the table goes with the labels of the
// binaries (their commits), the command and the loads into the section "Side by side with a
// Python script" of the results file.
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
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "bench/pipeline_screens.h"
#include "runner/cores.h"

namespace {

int shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

std::string fresh_dir(const std::string& what) {
  std::string pattern = "/tmp/pelmarin-versus-" + what + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::cerr << pattern << " cannot be made: " << std::strerror(errno) << std::endl;
    std::exit(2);
  }
  return pattern;
}

// The directories of kept programs the runs made, removed when the comparison ends.
std::vector<std::string>& kept_dirs() {
  static std::vector<std::string> dirs;
  return dirs;
}

void remove_kept_dirs() {
  for (const std::string& dir : kept_dirs()) shell("rm -rf " + quoted(dir));
}

// A new empty directory of kept programs: "kept" inside a fresh directory, made by the run.
std::string fresh_kept_dir(const std::string& what) {
  if (kept_dirs().empty()) std::atexit(remove_kept_dirs);
  kept_dirs().push_back(fresh_dir(what));
  return kept_dirs().back() + "/kept";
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

// One Pelmarin of the comparison: a binary, run either with the caller's directory of kept
// programs, as a network's first run or with programs kept by an earlier run.
struct Variant {
  std::string label;  // the column's title
  std::string binary;
  enum Cache { kCaller, kFresh, kKept } cache = kCaller;
  std::string kept_dir;  // for kKept, warmed by a first run
};

struct Config {
  long size;
  int cpus;
  std::vector<std::vector<double>> pelmarin;  // a list of seconds per variant
  std::vector<double> script;
  bool same = true;
  double load_before = 0, load_after = 0;
};

double load_now() {
  double load[1] = {0};
  return getloadavg(load, 1) == 1 ? load[0] : -1;
}

std::string viewer_dir(const std::string& dir) {
  mkdir((dir + "/bin").c_str(), 0755);
  write_all(dir + "/bin/eog", "#!/bin/sh\nexit 0\n");
  chmod((dir + "/bin/eog").c_str(), 0755);
  return dir + "/bin";
}

std::string pelmarin_command(const Variant& v, const std::string& bin) {
  std::string cache;
  if (v.cache == Variant::kFresh)
    cache = "PELMARIN_COMPILE_CACHE=" + quoted(fresh_kept_dir("kept")) + " ";
  if (v.cache == Variant::kKept) cache = "PELMARIN_COMPILE_CACHE=" + quoted(v.kept_dir) + " ";
  if (v.cache == Variant::kCaller) {
    // "fresh": every run a network's first, with nothing kept but what the build made.
    const char* caller = std::getenv("PELMARIN_COMPILE_CACHE");
    if (caller != nullptr && std::string(caller) == "fresh")
      cache = "PELMARIN_COMPILE_CACHE=" + quoted(fresh_kept_dir("kept")) + " ";
  }
  return "env PATH=" + quoted(bin) + ":\"$PATH\" " + cache + v.binary;
}

// The programs that a variant with kept programs copies, kept by one run before the rounds.
void warm_kept_programs(const Variant& v, const std::string& input, const std::string& taskset) {
  const std::string dir = fresh_dir("warm");
  write_all(dir + "/answer", "E\n");
  if (timed_run(dir, input, taskset + pelmarin_command(v, viewer_dir(dir))) < 0) {
    std::cerr << "the run that keeps the programs failed: see " << dir << std::endl;
    std::exit(1);
  }
  shell("rm -rf " + quoted(dir));
}

void run_config(Config& c, const std::vector<Variant>& variants, const std::string& script,
                bool peer, int runs, bool keep, const std::string& taskset) {
  const std::string input = input_text(*find_screen(c.size), c.cpus);
  c.load_before = load_now();
  c.pelmarin.assign(variants.size(), {});
  for (const Variant& v : variants)
    if (v.cache == Variant::kKept) warm_kept_programs(v, input, taskset);
  const std::string run_script =
      taskset + "/usr/bin/python3 " + script + (peer ? " --outdir PEER --label-max 1000" : "");
  const std::size_t sides = variants.size() + 1;  // the last one is the script
  for (int run = 0; run < runs; ++run) {
    std::vector<std::string> dirs;
    std::vector<double> wall(sides, -1);
    for (std::size_t k = 0; k < sides; ++k) {
      dirs.push_back(fresh_dir(k + 1 < sides ? "pelmarin" : "script"));
      write_all(dirs[k] + "/answer", k + 1 < sides ? "E\n" : "");
    }
    // The order rotates, so no side always runs first (or after the same one).
    for (std::size_t i = 0; i < sides; ++i) {
      const std::size_t k = (i + static_cast<std::size_t>(run)) % sides;
      wall[k] =
          timed_run(dirs[k], input,
                    k + 1 < sides ? taskset + pelmarin_command(variants[k], viewer_dir(dirs[k]))
                                  : run_script);
      if (wall[k] < 0) {
        std::cerr << "a run failed: see " << dirs[k] << std::endl;
        std::exit(1);
      }
    }
    for (std::size_t k = 0; k + 1 < sides; ++k) c.pelmarin[k].push_back(wall[k]);
    c.script.push_back(wall.back());
    const std::string theirs = dirs.back() + (peer ? "/PEER/" : "/RESULTS/");
    bool same = true;
    for (std::size_t k = 0; k + 1 < sides; ++k) {
      const std::string ours = dirs[k] + "/RESULTS/";
      same = same && same_files(ours + "SteadyState.dat", theirs + "SteadyState.dat") &&
             (peer ? same_sensitivities(ours + "Sensitivity.dat", theirs + "Sensitivity.tsv")
                   : same_files(ours + "Sensitivity.dat", theirs + "Sensitivity.dat"));
    }
    if (!same) {
      c.same = false;
      std::cerr << "  tables differ: " << dirs.front() << " ... " << dirs.back() << std::endl;
    }
    if (keep || !same) {
      for (const std::string& dir : dirs) std::cerr << "  kept " << dir << std::endl;
    } else {
      for (const std::string& dir : dirs) shell("rm -rf " + quoted(dir));
    }
  }
  c.load_after = load_now();
}

std::string power_of_ten(long n) {
  int e = 0;
  for (long v = n; v >= 10 && v % 10 == 0; v /= 10) ++e;
  return "10^" + std::to_string(e);
}

std::string utc_now() {
  const std::time_t now = std::time(nullptr);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
  return text;
}

struct Setting {
  std::string command;       // as the caller typed it
  std::string label;         // of --pelmarin: its commit
  std::string confined;      // "", "pin" or the core list of --cores
  std::string before_label;  // of --before, or empty
  int runs;
  bool peer;
};

std::string section_text(const std::vector<Config>& configs, const std::vector<Variant>& variants,
                         const Setting& setting) {
  std::ostringstream out;
  bool all_same = true;
  double low = 1e300, high = -1;
  for (const Config& c : configs) {
    all_same = all_same && c.same;
    low = std::min({low, c.load_before, c.load_after});
    high = std::max({high, c.load_before, c.load_after});
  }
  const std::string other = setting.peer ? "peer" : "script";
  out << (setting.peer ? "## Side by side with the peer script\n\n"
                       : "## Side by side with a Python script\n\n")
      << "Command: `" << setting.command << "`, " << utc_now() << ", "
      << sysconf(_SC_NPROCESSORS_ONLN) << " cores (nproc), load average " << fixed(low, 1) << " to "
      << fixed(high, 1) << "; Pelmarin at " << setting.label;
  if (!setting.before_label.empty()) out << ", before at " << setting.before_label;
  out << ". The programs in turns, " << setting.runs << (setting.runs == 1 ? " run" : " runs")
      << " each, medians; Pelmarin s / " << other << " s"
      << (setting.confined == "pin"
              ? ", every run confined (`taskset`) to as many cores as its CPUs"
          : setting.confined.empty() ? ""
                                     : ", every run confined to the cores " + setting.confined +
                                           " (`taskset -c " + setting.confined + "`)")
      << ".\n\n| conditions x CPUs |";
  for (const Variant& v : variants) out << " " << v.label << " | ratio |";
  out << "\n|---|";
  for (std::size_t k = 0; k < variants.size(); ++k) out << "---:|---:|";
  out << "\n";
  for (const Config& c : configs) {
    const double script = median(c.script);
    out << "| " << power_of_ten(c.size) << " x " << c.cpus << " |";
    for (std::size_t k = 0; k < variants.size(); ++k) {
      const double ours = median(c.pelmarin[k]);
      const std::string ratio = fixed(ours / script, 2);
      out << " " << fixed(ours, 2) << " / " << fixed(script, 2) << " | "
          << (k + 1 == variants.size() ? "**" + ratio + "**" : ratio) << " |";
    }
    out << "\n";
  }
  out << "\nLoads (before / after each configuration):";
  for (const Config& c : configs)
    out << " " << power_of_ten(c.size) << " x " << c.cpus << " " << fixed(c.load_before, 1) << " / "
        << fixed(c.load_after, 1) << (&c == &configs.back() ? "." : ";");
  out << (setting.peer
              ? " The script's SteadyState.dat equal to Pelmarin's RESULTS/SteadyState.dat "
                "byte for byte, and every row of its Sensitivity.tsv the sensitivities "
                "and the largest of the same row of RESULTS/Sensitivity.dat (within 1e-4 "
                "relative, 0.1 the least scale: those are computed from the table's nine "
                "digits), in every run: "
              : " RESULTS/SteadyState.dat and RESULTS/Sensitivity.dat of every script run "
                "equal to the Pelmarin runs' byte for byte: ")
      << (all_same ? "yes" : "NO") << ".\n";
  return out.str();
}

int usage(const char* program) {
  std::cerr << "usage: " << program
            << " --pelmarin PATH (--script PATH | --peer PATH) [--sizes 1000,10000,100000]"
               " [--cpus 1,8] [--runs 3] [--pin | --cores N] [--before PATH --before-label TEXT]"
               " [--kept] [--label TEXT] [--command TEXT] [--results FILE] [--keep]\n";
  return 1;
}

std::string absolute(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) == nullptr ? "" : resolved;
}

}  // namespace

int main(int argc, char* argv[]) {
  std::vector<long> sizes = {1000, 10000, 100000}, cpu_counts = {1, 8};
  std::string pelmarin, before, before_label = "before", script, results;
  Setting setting{"", "", "", "", 3, false};
  long cores = 0;
  bool keep = false, pin = false, kept = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--pelmarin" && has_value) {
      pelmarin = absolute(argv[++i]);
    } else if (arg == "--before" && has_value) {
      before = absolute(argv[++i]);
    } else if (arg == "--before-label" && has_value) {
      before_label = argv[++i];
    } else if (arg == "--label" && has_value) {
      setting.label = argv[++i];
    } else if (arg == "--command" && has_value) {
      setting.command = argv[++i];
    } else if ((arg == "--script" || arg == "--peer") && has_value) {
      setting.peer = arg == "--peer";
      script = absolute(argv[++i]);
    } else if (arg == "--results" && has_value) {
      results = argv[++i];
    } else if (arg == "--keep") {
      keep = true;
    } else if (arg == "--pin") {
      pin = true;
    } else if (arg == "--kept") {
      kept = true;
    } else if (arg == "--cores" && has_value) {
      cores = std::atol(argv[++i]);
    } else if ((arg == "--sizes" || arg == "--cpus" || arg == "--runs") && has_value) {
      if (arg == "--sizes") sizes = parse_list<long>(argv[++i]);
      if (arg == "--cpus") cpu_counts = parse_list<long>(argv[++i]);
      if (arg == "--runs") setting.runs = std::atoi(argv[++i]);
    } else {
      return usage(argv[0]);
    }
  }
  if (pelmarin.empty() || script.empty() || setting.runs < 1 || (pin && cores != 0) ||
      (!before.empty() && before_label.empty()))
    return usage(argv[0]);
  if (setting.label.empty()) setting.label = pelmarin;
  if (!before.empty()) setting.before_label = before_label;
  if (setting.command.empty()) setting.command = "versus_script_bench";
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
  std::vector<long> core_counts = cpu_counts;
  if (cores != 0) core_counts = {cores};
  for (long count : core_counts)
    if ((pin || cores != 0) && allowed_core_list(static_cast<unsigned>(count)).empty()) {
      std::cerr << "this process may use fewer than " << count << " cores" << std::endl;
      return 1;
    }
  if (cores != 0) setting.confined = allowed_core_list(static_cast<unsigned>(cores));
  if (pin) setting.confined = "pin";
  // The columns: before, then after; each compiled and kept with --kept.
  std::vector<Variant> variants;
  std::vector<std::pair<std::string, std::string>> binaries;
  if (!before.empty()) binaries.emplace_back(before_label, before);
  binaries.emplace_back(before.empty() ? "" : setting.label, pelmarin);
  const std::string other = setting.peer ? "peer" : "script";
  int warmed = 0;
  for (const auto& [label, binary] : binaries) {
    // A column is titled by the commit alone; the header says whether the tree had changes.
    const std::string prefix = label.empty() ? "" : label.substr(0, label.find(' ')) + ": ";
    if (!kept) {
      variants.push_back({prefix + "Pelmarin / " + other + " s", binary, Variant::kCaller, ""});
      continue;
    }
    variants.push_back(
        {prefix + "compiled: Pelmarin / " + other + " s", binary, Variant::kFresh, ""});
    variants.push_back({prefix + "kept: Pelmarin / " + other + " s", binary, Variant::kKept,
                        fresh_kept_dir("kept" + std::to_string(++warmed))});
  }
  std::vector<Config> configs;
  for (long size : sizes)
    for (long cpus : cpu_counts)
      configs.push_back({size, static_cast<int>(cpus), {}, {}, true, 0, 0});
  for (Config& c : configs) {
    const std::string confined = pin          ? allowed_core_list(static_cast<unsigned>(c.cpus))
                                 : cores != 0 ? setting.confined
                                              : std::string();
    const std::string taskset = confined.empty() ? "" : "taskset -c " + confined + " ";
    std::cerr << "running " << power_of_ten(c.size) << " x " << c.cpus << " CPUs"
              << (confined.empty() ? "" : " on cores " + confined) << " ..." << std::flush;
    const double took = seconds(
        [&] { run_config(c, variants, script, setting.peer, setting.runs, keep, taskset); });
    std::cerr << " " << fixed(took, 1) << " s" << std::endl;
  }
  const std::string section = section_text(configs, variants, setting);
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
