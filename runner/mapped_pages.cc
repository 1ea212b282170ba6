#include "runner/mapped_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

// Aligned by the addresses, not the offsets: `base` may be any byte of the mapping.
void release_mapped_pages(const char* base, std::size_t from, std::size_t to) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(base);
  const std::uintptr_t first = (start + from + page - 1) / page * page;
  const std::uintptr_t last = (start + to) / page * page;
  if (last > first)
    madvise(reinterpret_cast<void*>(first), static_cast<std::size_t>(last - first), MADV_DONTNEED);
}
