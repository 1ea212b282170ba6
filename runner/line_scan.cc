#include "runner/line_scan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads the whole of `size` bytes or up to the end of the file; the bytes read.
std::size_t read_some(int fd, char* into, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = read(fd, into + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

bool is_blank(unsigned char c) { return c == ' ' || c == '\t'; }

// The white space that separates the words >> reads.
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

// The file is read in large pieces and each line looked at where it lies: the tables checked
// here reach hundreds of megabytes, and a copy of every line was most of the time.
LineScan scan_lines(const std::string& path,
                    const std::function<bool(std::string_view)>& is_whole) {
  LineScan scan;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return scan;
  // A directory opens too, and reads nothing.
  scan.opened = true;
  std::vector<char> buffer(1 << 20);
  std::size_t held = 0;  // bytes of a line begun in the previous piece, at the buffer's start
  for (;;) {
    if (held == buffer.size()) buffer.resize(2 * buffer.size());
    const std::size_t got = read_some(fd, buffer.data() + held, buffer.size() - held);
    const char* const end = buffer.data() + held + got;
    const char* line = buffer.data();
    for (const char* at; (at = static_cast<const char*>(std::memchr(
                              line, '\n', static_cast<std::size_t>(end - line)))) != nullptr;
         line = at + 1) {
      ++scan.lines;
      if (is_whole(std::string_view(line, static_cast<std::size_t>(at - line)))) ++scan.complete;
    }
    held = static_cast<std::size_t>(end - line);
    if (got == 0) break;
    std::memmove(buffer.data(), line, held);
  }
  // A last line without its line end counts as a line, never as a complete one.
  if (held > 0) ++scan.lines;
  close(fd);
  return scan;
}

// Written without a branch on the bytes, so that the compiler can take many bytes at a time.
std::size_t count_fields(std::string_view line) {
  if (line.empty()) return 0;
  const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(line.data());
  std::size_t fields = is_blank(bytes[0]) ? 0 : 1;
  for (std::size_t i = 1; i < line.size(); ++i)
    fields += static_cast<std::size_t>(!is_blank(bytes[i])) &
              static_cast<std::size_t>(is_blank(bytes[i - 1]));
  return fields;
}

std::string_view next_word(std::string_view text, std::size_t& at) {
  while (at < text.size() && is_space(text[at])) ++at;
  const std::size_t begin = at;
  while (at < text.size() && !is_space(text[at])) ++at;
  return text.substr(begin, at - begin);
}

std::size_t word_count(std::string_view text) {
  std::size_t words = 0, at = 0;
  while (!next_word(text, at).empty()) ++words;
  return words;
}

bool is_executable_file(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}
