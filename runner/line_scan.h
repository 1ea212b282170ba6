// Reading a product file of a module line by line, for the checks that tell
// whether the module wrote everything it should.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct LineScan {
  bool opened = false;
  std::int64_t lines = 0;     // every line, the last one also without its line end
  std::int64_t complete = 0;  // lines with their line end that the caller found whole
  // Every line is whole and ends with a line end (so an empty file is complete).
  bool all_complete() const { return opened && complete == lines; }
};

// Calls `is_whole` on every line (without its line end); a last line without
// its line end is never complete.
LineScan scan_lines(const std::string& path, const std::function<bool(std::string_view)>& is_whole);

// The number of blank- or TAB-separated fields of a line.
std::size_t count_fields(std::string_view line);

// The next word of `text` from `at` on, as >> reads words (white space between them), moving
// `at` past it; empty at the end.
std::string_view next_word(std::string_view text, std::size_t& at);
// The number of such words of `text`.
std::size_t word_count(std::string_view text);

// Whether the path is a regular file that may be executed.
bool is_executable_file(const std::string& path);
