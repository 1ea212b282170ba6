// What a stop costs: the whole-pipeline screen of `size` conditions on `cpus` CPUs run to its
// end, against the same screen killed once its solvers have written `at` of the steady states
// (SIGKILL of Pelmarin and every program it started) and then resumed with --resume.
//
//   resume_bench --pelmarin PATH [--size 100000] [--cpus 8] [--at 0.9] [--runs 3]
//                [--results FILE]
//
// The full runs and the stopped-and-resumed runs take turns, `runs` times each, the first of
// each pair alternating, each in a fresh directory; medians with the range. Every resumed run's
// RESULTS must equal the full run's byte for byte. The table replaces the section "Resuming a
// stopped run" of the results file.
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_util.h"
#include "bench/pipeline_screens.h"

namespace {

const char* const kTables[] = {"RESULTS/SteadyState.dat", "RESULTS/SteadyState_status.dat",
                               "RESULTS/Sensitivity.dat", "RESULTS/resultmap.txt"};

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string fresh_dir(const std::string& input) {
  std::string pattern = "/tmp/pelmarin-resume-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::exit(2);
  write_all(pattern + "/input.inp", input);
  write_all(pattern + "/answer", "E\n");
  return pattern;
}

// Pelmarin with `args` in `dir`, in a session of its own; returns its process id.
pid_t start(const std::string& pelmarin, const std::string& dir, const std::string& args) {
  const std::string command = "cd " + quoted(dir) + " && exec " + pelmarin + " " + args +
                              " < answer > console.log 2> errors.log";
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// The processes of the session, from /proc/«pid»/stat: "pid (name) state ppid pgrp session …".
std::vector<pid_t> session_processes(pid_t session) {
  std::vector<pid_t> pids;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return pids;
  while (const dirent* entry = readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atol(entry->d_name));
    if (pid <= 0) continue;
    std::ifstream in("/proc/" + std::string(entry->d_name) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) continue;
    std::istringstream fields(stat.substr(name_end + 1));
    std::string state;
    long parent = 0, group = 0, its_session = 0;
    if (fields >> state >> parent >> group >> its_session && its_session == session && state != "Z")
      pids.push_back(pid);
  }
  closedir(proc);
  return pids;
}

int finish(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

long solved(const std::string& dir, int cpus) {
  long lines = 0;
  for (int k = 1; k <= cpus; ++k) lines += count_lines(dir + "/results_CPU" + std::to_string(k));
  return lines;
}

struct Round {
  double full = -1, stopped = -1, resumed = -1;
  long kept = 0;
  bool same = true;
};

void full_run(const std::string& pelmarin, const std::string& input, Round& round,
              std::string& dir) {
  dir = fresh_dir(input);
  const auto begin = Clock::now();
  if (finish(start(pelmarin, dir, "input.inp")) == 0) round.full = since(begin);
}

void stopped_run(const std::string& pelmarin, const std::string& input, long sets, int cpus,
                 double at, Round& round, std::string& dir) {
  dir = fresh_dir(input);
  const auto begin = Clock::now();
  const pid_t pid = start(pelmarin, dir, "input.inp");
  while (solved(dir, cpus) < static_cast<long>(at * sets))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Pelmarin and every program it started, as a node failure or a job's end kills them all.
  // A shell may start a program between the listing and the kill: again until none is left,
  // and the lock is free.
  for (std::vector<pid_t> left = session_processes(pid); !left.empty();
       left = session_processes(pid)) {
    for (pid_t process : left) kill(process, SIGKILL);
    if (round.stopped < 0) round.stopped = since(begin);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  finish(pid);
  round.kept = solved(dir, cpus);
  const auto resumed = Clock::now();
  if (finish(start(pelmarin, dir, "--resume input.inp")) == 0) round.resumed = since(resumed);
}

std::string seconds_cell(const std::vector<double>& values) {
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  return fixed(median(values), 2) + " (" + fixed(sorted.front(), 2) + "–" +
         fixed(sorted.back(), 2) + ")";
}

}  // namespace

int main(int argc, char* argv[]) {
  std::string pelmarin, results;
  long size = 100000;
  int cpus = 8, runs = 3;
  double at = 0.9;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--pelmarin") pelmarin = value;
    if (flag == "--size") size = std::stol(value);
    if (flag == "--cpus") cpus = std::stoi(value);
    if (flag == "--at") at = std::stod(value);
    if (flag == "--runs") runs = std::stoi(value);
    if (flag == "--results") results = value;
  }
  const Screen* screen = find_screen(size);
  if (pelmarin.empty() || screen == nullptr) {
    std::cerr << "usage: resume_bench --pelmarin PATH [--size 100|1000|10000|100000|1000000] "
                 "[--cpus 8] [--at 0.9] [--runs 3] [--results FILE]\n";
    return 64;
  }
  const std::string input = input_text(*screen, cpus);
  const std::string load_at_start = load_average();
  std::vector<double> full, stopped, resumed, total;
  std::vector<long> kept;
  bool all_same = true;
  for (int r = 0; r < runs; ++r) {
    Round round;
    std::string full_dir, stopped_dir;
    if (r % 2 == 0) full_run(pelmarin, input, round, full_dir);
    stopped_run(pelmarin, input, size, cpus, at, round, stopped_dir);
    if (r % 2 == 1) full_run(pelmarin, input, round, full_dir);
    for (const char* table : kTables)
      round.same = round.same && same_files(full_dir + "/" + table, stopped_dir + "/" + table);
    if (round.full < 0 || round.resumed < 0) {
      std::cerr << "a run failed: see " << full_dir << " and " << stopped_dir << "\n";
      return 1;
    }
    all_same = all_same && round.same;
    full.push_back(round.full);
    stopped.push_back(round.stopped);
    resumed.push_back(round.resumed);
    total.push_back(round.stopped + round.resumed);
    kept.push_back(round.kept);
    std::cerr << "round " << r + 1 << ": full " << fixed(round.full, 2) << " s, stopped after "
              << fixed(round.stopped, 2) << " s with " << round.kept << " steady states, resumed "
              << fixed(round.resumed, 2) << " s, same: " << (round.same ? "yes" : "NO") << "\n";
    std::system(("rm -rf " + quoted(full_dir) + " " + quoted(stopped_dir)).c_str());
  }
  std::sort(kept.begin(), kept.end());
  const double full_median = median(full);
  const std::string section =
      "## Resuming a stopped run\n\n"
      "Command: `bench/resume_bench.sh` (defaults: `--size 100000 --cpus 8 --at 0.9 --runs 3`). "
      "The whole-pipeline screen of " +
      std::to_string(size) + " conditions on " + std::to_string(cpus) +
      " CPUs, answered \"E\", run to its end, against the same screen killed (SIGKILL of "
      "Pelmarin and every program it started) once its solvers had written " +
      fixed(100 * at, 0) + " % of the steady states and then resumed with `--resume`; in turns, " +
      std::to_string(runs) +
      " rounds, the first of each pair alternating; medians with the range in brackets. Load "
      "average " +
      load_at_start + " / " + load_average() +
      " (start / end); the machine is shared, so the times are indicative.\n\n"
      "| measure | seconds | share of the full run |\n|---|---:|---:|\n"
      "| full run | " +
      seconds_cell(full) + " | 100 % |\n| stopped run, until the kill | " + seconds_cell(stopped) +
      " | " + fixed(100 * median(stopped) / full_median, 1) + " % |\n| **resumed run** | " +
      seconds_cell(resumed) + " | **" + fixed(100 * median(resumed) / full_median, 1) +
      " %** |\n| stopped and resumed together | " + seconds_cell(total) + " | " +
      fixed(100 * median(total) / full_median, 1) +
      " % |\n| cost of the stop (together less "
      "the full run) | " +
      fixed(median(total) - full_median, 2) + " | " +
      fixed(100 * (median(total) - full_median) / full_median, 1) +
      " % |\n\n"
      "Steady states kept by the resumed runs: " +
      std::to_string(kept.front()) + " to " + std::to_string(kept.back()) + " of " +
      std::to_string(size) +
      ". RESULTS/SteadyState.dat, SteadyState_status.dat, Sensitivity.dat and resultmap.txt "
      "of every resumed run equal to the full run's byte for byte: " +
      (all_same ? "yes" : "NO") + ".\n";
  std::cout << section;
  if (!results.empty()) update_results_file(results, section);
  return all_same ? 0 : 1;
}
