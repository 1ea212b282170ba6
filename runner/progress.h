// The progress line of the long parallel stages, drawn in place on standard
// error while the launcher runs, and only when standard error is a terminal.
// What a line counts is the module's business; this knows lines and files.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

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

// The same named by its stage: "  stage: done / total conditions (p%), …", so that a line
// says which of the run's stages it counts.
std::string format_stage_progress(const std::string& stage, std::int64_t done, std::int64_t total,
                                  double seconds);

// Whether a progress line may be drawn: standard error is a terminal.
bool progress_wanted();
// Draws the text as the progress line, over the one drawn before.
void draw_progress_line(const std::string& text);
// Erases the progress line, if one was drawn.
void erase_progress_line();

// Seconds elapsed since `start`, for the rate of a progress line.
double seconds_since(std::chrono::steady_clock::time_point start);
