/*
 * Counts the finished lines of a growing file, turns counts and elapsed seconds into text, and
 * draws that text in place on standard error. Drawing and erasing share line_drawn, so an erase
 * writes only when a line is there.
 */
#include "runner/progress.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "network/format.h"

namespace {

bool line_drawn = false;

std::string format_duration(double seconds) {
  // Rounded before the unit is chosen: 59.6 seconds give "1 min 0 s", not "60 s".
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


}  // namespace

std::int64_t LineCounter::count() {
  std::ifstream in(path_, std::ios::binary);
  if (!in) return lines_;
  in.seekg(offset_);
  char buffer[1 << 16];
  // The last piece is usually short and fails the read, yet gcount still tells its bytes. The next
  // call opens the file anew and goes on from offset_.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    const std::streamsize got = in.gcount();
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
  // Without progress or time there is no rate to divide by. With 5000 of 20000 done in 2 s, the
  // rate is 2500 and 15000 / 2500 leaves 6 s.
  if (done > 0 && seconds > 0) {
    const double rate = done / seconds;
    out << ", " << format_double(rate) << " conditions/s, about "
        << format_duration((total - done) / rate) << " left";
  }
  return out.str();
}

bool progress_wanted() { return isatty(STDERR_FILENO); }

void draw_progress_line(const std::string& text) {
  std::fprintf(stderr, "\r%s\033[K", text.c_str());
  std::fflush(stderr);
  line_drawn = true;
}

void erase_progress_line() {
  if (!line_drawn) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  line_drawn = false;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string format_stage_progress(const std::string& stage, std::int64_t done, std::int64_t total,
                                  double seconds) {
  return "  " + stage + ": " + format_condition_progress(done, total, seconds).substr(2);
}
