// Small helpers shared by the benchmark drivers.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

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

inline std::string quoted(const std::string& text) { return "'" + text + "'"; }
