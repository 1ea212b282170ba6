/*
 * Copies a run of columns of a table to the end of another file, numbering the rows, with the
 * table cut into parts that threads can format separately. append_numbered_columns maps the table
 * and gives in_line_rounds two callbacks: one turns a part into text through format_part, the
 * other appends that text to the output and counts its lines. The error number is kept in a
 * variable shared with the second callback, so that a failed open, write or close ends in the same
 * message.
 */
#include "pca/extract_rows.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#include "pca/table_lines.h"

namespace {

// The lines awk prints for the records in [begin, end), the first numbered `number`.
void format_part(const char* text, std::size_t begin, std::size_t end, long long number,
                 std::size_t first_field, std::size_t columns, std::string* out) {
  std::vector<std::string_view> fields(columns);
  char digits[24];
  for_each_line_columns(text, begin, end, first_field, &fields, [&](const auto& fields) {
    // Taken before the test below, so a dropped line uses up its number: when the second of three
    // lines is dropped, rows 0 and 2 remain.
    const long long row = number++;
    // The row's blanks and number cannot make "inf" or "nan": the fields alone decide.
    for (std::string_view f : fields)
      if (f.find("inf") != std::string_view::npos || f.find("nan") != std::string_view::npos)
        return;
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, row);
    out->append(digits, written.ptr);
    for (std::string_view f : fields) {
      out->push_back(' ');
      out->append(f);
      out->push_back(' ');
    }
    // Fields 0.1 and 0.2 of row 3 give "3 0.1  0.2  " and the line end: two blanks between fields
    // and two after the last.
    out->append(" \n");
  });
}

}  // namespace

long long append_numbered_columns(const std::string& table, const std::string& out,
                                  std::size_t first_field, std::size_t columns, unsigned threads,
                                  std::string* fault) {
  const MappedTable in(table);
  if (!in.fault.empty()) {
    *fault = in.fault;
    return -1;
  }
  // O_APPEND keeps what the file already holds, such as the header line.
  const int fd = open(out.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  int error = fd >= 0 ? 0 : errno;
  long long appended = 0;
  bool whole =
      fd >= 0 && in_line_rounds(
                     in.text, in.size, threads,
                     [&](std::size_t begin, std::size_t end, long long first, std::string* lines) {
                       format_part(in.text, begin, end, first, first_field, columns, lines);
                     },
                     [&](const std::string& lines) {
                       if (!write_whole(fd, lines)) {
                         error = errno;
                         return false;
                       }
                       // format_part ends each kept row with one line end, so dropped rows are not
                       // counted.
                       appended += std::count(lines.begin(), lines.end(), '\n');
                       return true;
                     });
  // close can report a write error that came late. It runs after a failed write too, but then the
  // first error is the one kept.
  if (fd >= 0 && close(fd) != 0 && whole) {
    whole = false;
    error = errno;
  }
  if (!whole) {
    *fault = "could not write " + out + " (" + std::strerror(error) + ")";
    return -1;
  }
  return appended;
}
