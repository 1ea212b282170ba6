// The progress line of the long parallel stages, drawn in place on standard
// error while the launcher runs, and only when standard error is a terminal.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Counts the line ends of a file that other processes append to, reading
// only what was added since the last call.
class LineCounter {
 public:
  explicit LineCounter(std::string path) : path_(std::move(path)) {}
  std::int64_t count();

 private:
  std::string path_;
  std::int64_t offset_ = 0;
  std::int64_t lines_ = 0;
};

// "  done / total conditions (p%), r conditions/s, about t left"
std::string format_condition_progress(std::int64_t done, std::int64_t total, double seconds);
// "  finished / total sensitivity processes finished"
std::string format_process_progress(int finished, int total);

// Callbacks for run_launch: empty (no progress) when standard error is no terminal.
// The steady-state run: lines of results_CPU<k> against those of ParameterBlock_CPU<k>.
std::function<void()> steady_state_progress(int cpus);
// The sensitivity run: processes whose output file exists and that no longer run.
std::function<void()> sensitivity_progress(const std::vector<std::string>& index_texts);
// The check of the steady-state rows: lines of checked_CPU<k> against the table's rows.
std::function<void()> row_check_progress(int processes, std::int64_t rows);
// Erases the progress line, if one was drawn.
void erase_progress_line();

// Whether a "./SENS ... «index»" process of this working directory still runs.
bool sensitivity_process_running(const std::string& index_text);
