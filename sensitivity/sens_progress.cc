/*
 * Turns the record SENS appends to into a progress line. The callback rereads the whole record at
 * each call and counts the run's distinct parameters in it, so no count is kept between calls.
 */
#include "sensitivity/sens_progress.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "runner/progress.h"
#include "sensitivity/sens_check.h"

std::string format_sensitivity_progress(int finished, int total) {
  std::ostringstream out;
  out << "  " << finished << " / " << total << " varied parameters done";
  return out.str();
}

int recorded_parameters(const std::string& record, const std::vector<std::string>& index_texts) {
  std::ifstream in(record);
  std::set<std::string> seen;
  std::string index, bytes;
  // Index and length must both be read: "3 228" followed by a lone "9" counts one.
  while (in >> index >> bytes)
    if (std::find(index_texts.begin(), index_texts.end(), index) != index_texts.end())
      seen.insert(index);
  return static_cast<int>(seen.size());
}

std::function<void()> sensitivity_progress(const std::vector<std::string>& index_texts) {
  if (!progress_wanted() || index_texts.empty()) return {};
  // Captured by copy, as the callback may outlive the caller's list.
  return [index_texts] {
    draw_progress_line(
        format_sensitivity_progress(recorded_parameters(kSensitivityRecord, index_texts),
                                    static_cast<int>(index_texts.size())));
  };
}
