/*
 * Splits a line of a text format into its fields and tells which lines carry none. One set of
 * blanks serves both functions, and the presence of a TAB anywhere in the line decides how it is
 * split.
 */
#include "import/line_fields.h"

namespace {

// Holding "\r" here keeps the end of a CRLF line out of the last field.
const char kBlanks[] = " \t\f\v\r";

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

std::vector<std::string> line_fields(const std::string& line) {
  std::vector<std::string> fields;
  if (line.find('\t') != std::string::npos) {
    // Trimming first drops TABs at either end, so only an inner empty field survives: A, two TABs,
    // B gives "A", "" and "B".
    const std::string content = trimmed(line);
    std::size_t at = 0;
    while (true) {
      const std::size_t tab = content.find('\t', at);
      fields.push_back(trimmed(content.substr(at, tab == std::string::npos ? tab : tab - at)));
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    return fields;
  }
  std::size_t at = line.find_first_not_of(kBlanks);
  while (at != std::string::npos) {
    const std::size_t end = line.find_first_of(kBlanks, at);
    fields.push_back(line.substr(at, end == std::string::npos ? end : end - at));
    at = end == std::string::npos ? end : line.find_first_not_of(kBlanks, end);
  }
  return fields;
}

bool is_blank_or_comment(const std::string& line) {
  const std::size_t first = line.find_first_not_of(kBlanks);
  return first == std::string::npos || line[first] == '#';
}
