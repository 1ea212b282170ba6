#include "pca/extract_rows.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

#include "runner/mapped_pages.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Where the part after `at` begins: after the next line end, or at the end.
std::size_t next_line_start(const char* text, std::size_t size, std::size_t at) {
  const void* end = std::memchr(text + at, '\n', size - at);
  return end == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(end) - text) + 1;
}

// The table is read a round of kRound bytes a thread at a time, and the pages of each
// kMappedWindow bytes made are given back: what stays of the table in the process is a round.
constexpr std::size_t kRound = 8 << 20;

// awk's records in [begin, end): every line end closes one, and so does the end of the text.
long long records(const char* text, std::size_t begin, std::size_t end) {
  if (begin == end) return 0;
  const long long ends = std::count(text + begin, text + end, '\n');
  return ends + (text[end - 1] == '\n' ? 0 : 1);
}

// The lines awk prints for the records in [begin, end), the first numbered `number`.
void format_part(const char* text, std::size_t begin, std::size_t end, long long number,
                 std::size_t first_field, std::size_t columns, std::string* out) {
  std::vector<std::string_view> fields(columns);
  char digits[24];
  std::size_t read_to = begin;
  for (std::size_t at = begin; at < end; ++number) {
    if (at - read_to >= kMappedWindow) {
      release_mapped_pages(text, read_to, at);
      read_to = at;
    }
    const void* found = std::memchr(text + at, '\n', end - at);
    const std::size_t line_end =
        found == nullptr ? end : static_cast<std::size_t>(static_cast<const char*>(found) - text);
    std::fill(fields.begin(), fields.end(), std::string_view());
    std::size_t field = 0;
    for (std::size_t i = at; i < line_end;) {
      while (i < line_end && is_blank(text[i])) ++i;
      if (i == line_end) break;
      const std::size_t start = i;
      while (i < line_end && !is_blank(text[i])) ++i;
      if (++field >= first_field + columns) break;
      if (field >= first_field)
        fields[field - first_field] = std::string_view(text + start, i - start);
    }
    at = line_end + 1;
    // The row's blanks and number cannot make "inf" or "nan": the fields alone decide.
    bool usable = true;
    for (std::string_view f : fields)
      if (f.find("inf") != std::string_view::npos || f.find("nan") != std::string_view::npos)
        usable = false;
    if (!usable) continue;
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, number);
    out->append(digits, written.ptr);
    for (std::string_view f : fields) {
      out->push_back(' ');
      out->append(f);
      out->push_back(' ');
    }
    out->append(" \n");
  }
  release_mapped_pages(text, read_to, end);
}

bool write_all(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

}  // namespace

long long append_numbered_columns(const std::string& table, const std::string& out,
                                  std::size_t first_field, std::size_t columns, unsigned threads,
                                  std::string* fault) {
  const int in = open(table.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat about;
  if (in < 0 || fstat(in, &about) != 0) {
    *fault = "could not read " + table + " (" + std::strerror(errno) + ")";
    if (in >= 0) close(in);
    return -1;
  }
  const auto size = static_cast<std::size_t>(about.st_size);
  const char* text = nullptr;
  if (size > 0) {
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, in, 0);
    if (mapped == MAP_FAILED) {
      *fault = "could not read " + table + " (" + std::strerror(errno) + ")";
      close(in);
      return -1;
    }
    text = static_cast<const char*>(mapped);
  }
  close(in);

  const int fd = open(out.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  bool whole = fd >= 0;
  int error = whole ? 0 : errno;
  long long appended = 0;
  // Rounds of kRound bytes a thread, each cut into parts of whole lines, a megabyte at least
  // each: a round's lines are counted, then numbered and made, then written in order, so that
  // what the pass holds is a round's lines, not the table's.
  const std::size_t round_size = kRound * std::max(1u, threads);
  long long number = 0;
  for (std::size_t begin = 0; whole && begin < size;) {
    const std::size_t end =
        size - begin <= round_size ? size : next_line_start(text, size, begin + round_size);
    const std::size_t length = end - begin;
    const std::size_t parts =
        std::max<std::size_t>(1, std::min<std::size_t>(threads, length / (1 << 20) + 1));
    std::vector<std::size_t> bounds(parts + 1, end);
    bounds[0] = begin;
    for (std::size_t p = 1; p < parts; ++p)
      bounds[p] = std::max(bounds[p - 1], next_line_start(text, end, begin + length / parts * p));
    std::vector<long long> firsts(parts + 1, number);
    std::vector<std::string> lines(parts);
    const auto in_parallel = [parts](const auto& work) {
      std::vector<std::thread> workers;
      for (std::size_t p = 1; p < parts; ++p) workers.emplace_back(work, p);
      work(0);
      for (std::thread& worker : workers) worker.join();
    };
    std::vector<long long> counts(parts, 0);
    in_parallel([&](std::size_t p) { counts[p] = records(text, bounds[p], bounds[p + 1]); });
    for (std::size_t p = 0; p < parts; ++p) firsts[p + 1] = firsts[p] + counts[p];
    in_parallel([&](std::size_t p) {
      format_part(text, bounds[p], bounds[p + 1], firsts[p], first_field, columns, &lines[p]);
    });
    for (const std::string& part : lines) {
      if (!whole) break;
      whole = write_all(fd, part);
      if (!whole) error = errno;
      appended += std::count(part.begin(), part.end(), '\n');
    }
    number = firsts[parts];
    begin = end;
  }
  if (size > 0) munmap(const_cast<char*>(text), size);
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
