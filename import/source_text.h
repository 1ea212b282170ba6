// The bytes of a file to import, read with the bounds every reader relies on.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "network/refusal.h"

// The largest file imported. A network whose names fit the enumeration's command line
// (131071 characters) is far smaller in any of the formats, annotations included; a larger
// file is refused before it is parsed, where it passes the bound.
constexpr std::size_t kLargestImportedFile = std::size_t{32} << 20;

struct SourceText {
  std::string text;
  Refused refused;
};

// Reads `path` whole (a pipe too). Refused when it cannot be opened or read, when it is
// larger than kLargestImportedFile (the line where it passes the bound named) and when it
// holds a byte no text holds (a NUL or another control byte; the line named). `shown` is
// the name the messages give the file.
SourceText read_source_text(const std::string& path, const std::string& shown);

// Where the first byte that no text holds is (a NUL or another control byte than TAB, line
// end, carriage return, form feed and vertical tab), or npos.
std::size_t first_binary_byte(const std::string& text);

// The lines of a text: a final line end starts no line, a carriage return before a line
// end is dropped, and so is a byte order mark at the start.
std::vector<std::string> source_lines(const std::string& text);
