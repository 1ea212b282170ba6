// Small helpers shared by the benchmark drivers.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "runner/shell.h"

// Wall seconds that the work takes.
inline double seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Line ends in a file, read in large blocks.
inline long count_lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  long lines = 0;
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
    for (std::streamsize i = 0; i < in.gcount(); ++i) lines += buffer[i] == '\n';
  return lines;
}

// A number with a fixed count of decimals, for the tables.
inline std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// The peak resident size of a running process (VmHWM), or 0 when it is gone.
inline long vm_hwm_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string word;
  while (status >> word)
    if (word == "VmHWM:") {
      long kib = 0;
      status >> kib;
      return kib;
    }
  return 0;
}

// This program's own path, so a configuration can run in a fresh copy of it.
inline std::string self_path(const std::string& fallback) {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n < 0 ? fallback : std::string(path, static_cast<std::size_t>(n));
}

inline bool same_files(const std::string& a, const std::string& b) {
  std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
  if (!first || !second) return false;
  std::istreambuf_iterator<char> end;
  return std::equal(std::istreambuf_iterator<char>(first), end,
                    std::istreambuf_iterator<char>(second), end);
}

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The one-minute load average, since the machine may be shared.
inline std::string load_average() {
  double load[1] = {0};
  return getloadavg(load, 1) == 1 ? fixed(load[0], 1) : "?";
}

inline std::string quoted(const std::string& text) { return shell_quoted(text); }

inline void write_all(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A comma-separated list of whole numbers from the command line ("1,8").
template <typename Number>
std::vector<Number> parse_list(const std::string& text) {
  std::vector<Number> numbers;
  std::istringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) numbers.push_back(static_cast<Number>(std::stol(item)));
  return numbers;
}

// Replaces the section of the results file that `section` starts with (its first line, up to
// the next section of the same level), or appends it; every other section stays as it is. A
// missing or empty file gets the title of the results first.
inline void update_results_file(const std::string& path, const std::string& section) {
  const std::string title = section.substr(0, section.find('\n'));
  std::ifstream in(path);
  std::string out, line;
  bool inside = false, replaced = false;
  while (std::getline(in, line)) {
    if (line == title) {
      inside = replaced = true;
      out += section + "\n";
      continue;
    }
    if (inside && line.rfind("## ", 0) == 0) inside = false;
    if (!inside) out += line + "\n";
  }
  if (out.empty()) out = "# Benchmark results\n\n";
  if (!replaced) {
    if (out.size() >= 2 && out.substr(out.size() - 2) != "\n\n") out += "\n";
    out += section;
  }
  write_all(path, out);
}
