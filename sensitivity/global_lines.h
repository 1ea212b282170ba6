// Reading the large result tables line by line in one pass, for the global sensitivity step:
// a buffer of its own instead of a string per line, and a read error told apart from the end;
// and writing the step's tables whole or not at all.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A line without its line end, and its number from 1.
struct TableLine {
  const char* begin;
  const char* end;
  std::int64_t number;
};

// Calls `take` on every line of the file (a last line without its line end too); `take`
// returns empty to go on, or the reason to stop. Returns empty when every line was taken,
// otherwise the reason: the file cannot be opened or read, or what `take` said.
std::string for_each_table_line(const std::string& path,
                                const std::function<std::string(const TableLine&)>& take);

// Writes the text to the path; empty, or why it could not (a full disk, for one). A table cut
// short is removed: read as it is, it would pass for the step's.
std::string write_global_table(const std::string& path, const std::string& text);

// Fields separated by blanks and TABs, read one after another.
class FieldReader {
 public:
  FieldReader(const char* begin, const char* end) : at_(begin), end_(end) {}
  // The next field as a number into `value`; false at the end of the line or when the field
  // is not a whole number (inf and nan are numbers).
  bool number(double* value);
  // Passes over the next field; false at the end of the line.
  bool skip();
  // The next field's text; empty at the end of the line.
  std::string text();
  // Whether only blanks are left.
  bool at_end();

 private:
  void skip_blanks();
  const char* at_;
  const char* end_;
};
