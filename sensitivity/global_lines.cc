/*
 * Hands a file line by line to a callback, splits a line into blank-separated fields and writes a
 * text to a file. Lines are pointers into one reused buffer that is moved and refilled between
 * reads, so they are valid only during the callback, and a FieldReader built on them likewise.
 * File errors come back as text, and an empty string means success.
 */
#include "sensitivity/global_lines.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kChunk = 1 << 20;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::string for_each_table_line(const std::string& path,
                                const std::function<std::string(const TableLine&)>& take) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return path + " cannot be opened: " + std::strerror(errno);
  std::vector<char> buffer(kChunk);
  std::size_t held = 0;  // bytes of an unfinished line at the buffer's start
  std::int64_t number = 0;
  for (;;) {
    // Without the growth fread would be asked for 0 bytes, and its 0 would pass for the end of the
    // file.
    if (held == buffer.size()) buffer.resize(buffer.size() * 2);  // a line longer than a chunk
    const std::size_t got = std::fread(buffer.data() + held, 1, buffer.size() - held, file.get());
    if (got == 0 && std::ferror(file.get()))
      return path + " cannot be read: " + std::strerror(errno);
    const char* at = buffer.data();
    const char* const end = buffer.data() + held + got;
    if (got == 0) {  // the end: a last line without its line end
      if (at != end) {
        const std::string why = take({at, end, ++number});
        if (!why.empty()) return why;
      }
      return "";
    }
    for (const char* line_end; (line_end = static_cast<const char*>(
                                    std::memchr(at, '\n', static_cast<std::size_t>(end - at))));
         at = line_end + 1) {
      const std::string why = take({at, line_end, ++number});
      if (!why.empty()) return why;
    }
    // With "a\nbc" in the buffer, "bc" moves to the front and held is 2; the next read appends to
    // it. The two ranges may overlap, hence memmove.
    held = static_cast<std::size_t>(end - at);
    std::memmove(buffer.data(), at, held);
  }
}

void FieldReader::skip_blanks() {
  while (at_ != end_ && (*at_ == ' ' || *at_ == '\t' || *at_ == '\r')) ++at_;
}

bool FieldReader::number(double* value) {
  skip_blanks();
  if (at_ == end_) return false;
  const char* field_end = at_;
  while (field_end != end_ && *field_end != ' ' && *field_end != '\t' && *field_end != '\r')
    ++field_end;
  // from_chars takes no leading '+'; the tables never write one.
  const std::from_chars_result parsed = std::from_chars(at_, field_end, *value);
  // For "12x" parsing stops at the x, so the field is refused although a number was read.
  bool whole = parsed.ptr == field_end && parsed.ec == std::errc();
  // A steady state below the smallest double reads as out of range: take strtod's value for it.
  if (parsed.ptr == field_end && parsed.ec == std::errc::result_out_of_range) {
    *value = std::strtod(std::string(at_, field_end).c_str(), nullptr);
    whole = true;
  }
  // Moves past the field even when it was refused, so the next call reads the following one.
  at_ = field_end;
  return whole;
}

bool FieldReader::skip() {
  skip_blanks();
  if (at_ == end_) return false;
  while (at_ != end_ && *at_ != ' ' && *at_ != '\t' && *at_ != '\r') ++at_;
  return true;
}

std::string FieldReader::text() {
  skip_blanks();
  const char* begin = at_;
  skip();
  return std::string(begin, at_);
}

bool FieldReader::at_end() {
  skip_blanks();
  return at_ == end_;
}

std::string write_global_table(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing writes out what is still buffered, so a full disk may show up only now; the stream has
  // to be tested after this.
  out.close();
  if (out) return "";
  std::remove(path.c_str());
  return path + " could not be written (is the disk full?)";
}
