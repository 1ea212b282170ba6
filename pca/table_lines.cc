/*
 * Maps a result table into memory, cuts its lines into fields that point into that mapping, and
 * writes output in full to a descriptor. The fields are views, not copies, so they hold only while
 * the MappedTable lives.
 */
#include "pca/table_lines.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

MappedTable::MappedTable(const std::string& path) {
  const int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat about;
  if (in < 0 || fstat(in, &about) != 0) {
    fault = "could not read " + path + " (" + std::strerror(errno) + ")";
    if (in >= 0) close(in);
    return;
  }
  size = static_cast<std::size_t>(about.st_size);
  // mmap refuses a length of 0, so an empty table keeps a null text and no fault.
  if (size > 0) {
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, in, 0);
    if (mapped == MAP_FAILED) {
      fault = "could not read " + path + " (" + std::strerror(errno) + ")";
      size = 0;
    } else {
      text = static_cast<const char*>(mapped);
    }
  }
  // The mapping outlives the descriptor.
  close(in);
}

MappedTable::~MappedTable() {
  if (text != nullptr) munmap(const_cast<char*>(text), size);
}

void line_columns(const char* text, std::size_t at, std::size_t line_end, std::size_t first_field,
                  std::vector<std::string_view>* fields) {
  // The caller reuses the vector from line to line, so the last line's values must go first.
  std::fill(fields->begin(), fields->end(), std::string_view());
  const std::size_t past = first_field + fields->size();
  std::size_t field = 0;
  for (std::size_t i = at; i < line_end;) {
    while (i < line_end && is_blank(text[i])) ++i;
    if (i == line_end) break;
    const std::size_t start = i;
    while (i < line_end && !is_blank(text[i])) ++i;
    // Fields past the last wanted one are not scanned. For "a b c d 1 2" with first_field 5 and
    // three columns, past is 8 and the result is "1", "2" and an empty view.
    if (++field >= past) break;
    if (field >= first_field)
      (*fields)[field - first_field] = std::string_view(text + start, i - start);
  }
}

bool write_whole(int fd, const std::string& text) {
  // write may take only part of the text, as on a pipe, so the loop resumes after the bytes taken.
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}
