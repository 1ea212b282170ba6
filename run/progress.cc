/*
 * Judges how far other processes have come from the files they append to and from /proc, and shows
 * it as one status line on standard error. Three functions return a callback, empty when there is
 * nothing to show; each call of a callback counts again, formats the text and draws it. The
 * line-counting callbacks keep their counters and start time in state that outlives the call, so a
 * later call reads only new bytes. Drawing sets a flag that erase_progress_line tests and clears.
 */
#include "run/progress.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "network/format.h"

namespace {

bool line_drawn = false;

void draw(const std::string& text) {
  // The carriage return lets the next text overwrite this one, and "\033[K" clears what a longer
  // earlier text would leave at the end.
  std::fprintf(stderr, "\r%s\033[K", text.c_str());
  std::fflush(stderr);
  line_drawn = true;
}

std::string format_duration(double seconds) {
  // Rounding comes before the choice of unit, so 59.6 prints as "1 min 0 s" and not "60 s". From
  // an hour on seconds are dropped: 3725 gives "1 h 2 min".
  const long s = std::lround(seconds);
  std::ostringstream out;
  if (s >= 3600)
    out << s / 3600 << " h " << (s % 3600) / 60 << " min";
  else if (s >= 60)
    out << s / 60 << " min " << s % 60 << " s";
  else
    out << s << " s";
  return out.str();
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string read_link(const std::string& path) {
  char target[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length.
  const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
  return n < 0 ? "" : std::string(target, static_cast<std::size_t>(n));
}

// A file of /proc with plain reads: the process may end while it is read,
// and a stream would throw on that error instead of reporting it.
std::string read_proc_file(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return text;
}

}  // namespace

std::int64_t LineCounter::count() {
  std::ifstream in(path_, std::ios::binary);
  // A file that cannot be opened, such as one not yet created, leaves the count as it was.
  if (!in) return lines_;
  in.seekg(offset_);
  char buffer[1 << 16];
  // The last read comes up short and fails, yet gcount still holds its bytes; without the second
  // test they would go uncounted.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    const std::streamsize got = in.gcount();
    // An unfinished last line moves offset_ but not lines_; its line end is counted by a later
    // call.
    for (std::streamsize i = 0; i < got; ++i) lines_ += buffer[i] == '\n';
    offset_ += got;
  }
  return lines_;
}

std::string format_condition_progress(std::int64_t done, std::int64_t total, double seconds) {
  std::ostringstream out;
  const double percent = total > 0 ? 100.0 * static_cast<double>(done) / total : 0.0;
  char pct[16];
  std::snprintf(pct, sizeof pct, "%.1f", percent);
  out << "  " << done << " / " << total << " conditions (" << pct << "%)";
  // The rate divides by both values, so neither may be zero. 250 of 1000 after 50 s is 5 per
  // second, and the other 750 need "2 min 30 s".
  if (done > 0 && seconds > 0) {
    const double rate = done / seconds;
    out << ", " << format_double(rate) << " conditions/s, about "
        << format_duration((total - done) / rate) << " left";
  }
  return out.str();
}

std::string format_process_progress(int finished, int total) {
  std::ostringstream out;
  out << "  " << finished << " / " << total << " sensitivity processes finished";
  return out.str();
}

std::function<void()> steady_state_progress(int cpus) {
  if (!isatty(STDERR_FILENO) || cpus < 1) return {};
  struct State {
    std::vector<LineCounter> results;
    std::int64_t total = 0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  };
  // Copies of a std::function share this state through the pointer, so they advance the same
  // counters.
  auto state = std::make_shared<State>();
  for (int k = 1; k <= cpus; ++k) {
    // The total is counted once, here, so the blocks must be whole before this call.
    state->total += LineCounter("ParameterBlock_CPU" + std::to_string(k)).count();
    state->results.emplace_back("results_CPU" + std::to_string(k));
  }
  return [state] {
    std::int64_t done = 0;
    for (LineCounter& counter : state->results) done += counter.count();
    draw(format_condition_progress(done, state->total, seconds_since(state->start)));
  };
}

bool sensitivity_process_running(const std::string& index_text) {
  const std::string cwd = read_link("/proc/self/cwd");
  // /proc ends each argument with a zero byte. They are added as characters because a string
  // literal would be cut at the first one.
  const std::string wanted = std::string("./SENS") + '\0' + "varied_params.par" + '\0';
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return false;
  bool running = false;
  while (dirent* entry = readdir(proc)) {
    const std::string pid = entry->d_name;
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string cmdline = read_proc_file("/proc/" + pid + "/cmdline");
    if (cmdline.rfind(wanted, 0) != 0) continue;
    // The index is the last argument: "... <table>\0<index>\0".
    const std::string tail = '\0' + index_text + '\0';
    // The zero before the index keeps "2" from matching "12", and the size test keeps the
    // subtraction from wrapping around.
    if (cmdline.size() < tail.size() ||
        cmdline.compare(cmdline.size() - tail.size(), tail.size(), tail) != 0)
      continue;
    // The same command may run in another directory, so the working directories must agree too.
    if (read_link("/proc/" + pid + "/cwd") == cwd) {
      running = true;
      break;
    }
  }
  closedir(proc);
  return running;
}

std::function<void()> sensitivity_progress(const std::vector<std::string>& index_texts) {
  if (!isatty(STDERR_FILENO) || index_texts.empty()) return {};
  return [index_texts] {
    int finished = 0;
    for (const std::string& index : index_texts) {
      // A process that has not started is not running either; the output file tells it from a
      // finished one.
      const bool started = std::ifstream("tmp_sensitivities_par" + index).good();
      if (started && !sensitivity_process_running(index)) ++finished;
    }
    draw(format_process_progress(finished, static_cast<int>(index_texts.size())));
  };
}

void erase_progress_line() {
  if (!line_drawn) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  line_drawn = false;
}

std::function<void()> row_check_progress(int processes, std::int64_t rows) {
  if (!isatty(STDERR_FILENO) || processes < 1) return {};
  struct State {
    std::vector<LineCounter> verdicts;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  };
  auto state = std::make_shared<State>();
  for (int k = 1; k <= processes; ++k)
    state->verdicts.emplace_back("checked_CPU" + std::to_string(k));
  return [state, rows] {
    std::int64_t done = 0;
    for (LineCounter& counter : state->verdicts) done += counter.count();
    draw(format_condition_progress(done, rows, seconds_since(state->start)));
  };
}
