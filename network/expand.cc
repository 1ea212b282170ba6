/*
 * Copies a template from left to right, putting fillers in place of its placeholders and throwing
 * on a mismatch between the two. Filler text goes straight to the output and is not scanned again,
 * so an @ inside it stays as it is.
 */
#include "network/expand.h"

#include <set>
#include <stdexcept>

namespace {

bool is_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The filler's text with `indent` before each of its lines.
std::string indented(const std::string& text, const std::string& indent) {
  if (indent.empty()) return text;
  std::string out = indent;
  for (char c : text) {
    out += c;
    // A text ending in a line end would get a stray indent after it, which join avoids by adding
    // no final one.
    if (c == '\n') out += indent;
  }
  return out;
}

}  // namespace

std::string join(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines[i];
  }
  return out;
}

std::string expand(const std::string& text, const Fillers& fillers) {
  std::string out;
  out.reserve(text.size());
  std::set<std::string> used;
  std::size_t line_start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    // The line end itself is appended just below, hence the + 1.
    if (c == '\n') line_start = out.size() + 1;
    if (c != '@') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '@') {
      out += '@';
      i += 2;
      continue;
    }
    std::size_t end = i + 1;
    while (end < text.size() && is_name_char(text[end])) ++end;
    if (end == i + 1 || end >= text.size() || text[end] != '@')
      throw std::logic_error("template: an '@' that starts no placeholder at offset " +
                             std::to_string(i));
    const std::string name = text.substr(i + 1, end - i - 1);
    const auto filler = fillers.find(name);
    if (filler == fillers.end()) throw std::logic_error("template: no filler for @" + name + "@");
    used.insert(name);
    i = end + 1;

    // Alone on its line: indent every line of the filler, or drop the line.
    const std::string before = out.substr(line_start);
    const bool blank_before = before.find_first_not_of(" \t") == std::string::npos;
    const bool line_ends = i >= text.size() || text[i] == '\n';
    if (blank_before && line_ends) {
      // Takes back the indentation already copied, because indented puts it before every line: two
      // spaces and a filler of a and b on two lines give both lines two spaces.
      out.resize(line_start);
      if (filler->second.empty()) {
        if (i < text.size()) ++i;  // the line end goes with the line
        continue;
      }
      out += indented(filler->second, before);
      continue;
    }
    if (filler->second.find('\n') != std::string::npos)
      throw std::logic_error("template: @" + name + "@ is inside a line but fills several");
    out += filler->second;
  }
  // Runs last, since a filler counts as unused only once the whole template has been read.
  for (const auto& [name, text_unused] : fillers)
    if (used.count(name) == 0)
      throw std::logic_error("template: filler @" + name + "@ has no placeholder");
  return out;
}
