// A table read through its mapping holds every page read in the process, counted in its
// resident size as if it were the process's own memory: a reader that gives back what it has
// passed holds a window, not the table.
#pragma once

#include <cstddef>

// What a reader passes before it gives back the pages behind it.
constexpr std::size_t kMappedWindow = 4 << 20;

// Gives back the whole pages of [from, to) from `base`, a byte of a read-only mapping; a page read
// again is read anew from the file.
void release_mapped_pages(const char* base, std::size_t from, std::size_t to);
