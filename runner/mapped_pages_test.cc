#include "runner/mapped_pages.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "testing/helpers.h"

namespace {

// The resident kilobytes of the mapping that begins at `start`, as the kernel counts them.
long resident_kb(const void* start) {
  std::ifstream smaps("/proc/self/smaps");
  std::ostringstream head;
  head << std::hex << reinterpret_cast<std::uintptr_t>(start) << "-";
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    if (line.find('-') != std::string::npos && line.find(' ') > line.find('-') &&
        line.find(':') > line.find(' '))
      inside = line.rfind(head.str(), 0) == 0;
    if (inside && line.rfind("Rss:", 0) == 0) return std::stol(line.substr(4));
  }
  return -1;
}

// A table of 16 MB read through its mapping, given back from a byte that is no page start (a
// range of the table begins anywhere): the pages inside go, and every byte reads as before.
TEST(MappedPages, GivesBackThePagesPassedFromAnyByte) {
  ScratchDir scratch;
  const std::string path = scratch.path() + "/table.dat";
  std::string text;
  for (int i = 0; text.size() < (16u << 20); ++i) text += std::to_string(i) + " 0.5 1e-3\n";
  text.resize(16u << 20);  // whole pages: the last one ends with the file
  write_file(path, text);
  const int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  void* mapped = mmap(nullptr, text.size(), PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  ASSERT_NE(mapped, MAP_FAILED);
  const char* bytes = static_cast<const char*>(mapped);
  long sum = 0;
  for (std::size_t at = 0; at < text.size(); ++at) sum += bytes[at];
  const long page_kb = sysconf(_SC_PAGESIZE) / 1024;
  ASSERT_GE(resident_kb(mapped), static_cast<long>(text.size() / 1024) - page_kb) << sum;

  const std::size_t offset = 1000;  // a range's first byte inside the first page
  release_mapped_pages(bytes + offset, 0, text.size() - offset - 10);
  // At most the first page (partly before the range) and the last (partly after it) stay; the
  // kernel may reclaim those too, so no lower bound.
  EXPECT_LE(resident_kb(mapped), 2 * page_kb);
  EXPECT_TRUE(std::string(bytes, text.size()) == text);
  munmap(mapped, text.size());
}

}  // namespace
