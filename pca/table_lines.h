// A result table read through its mapping: its lines' fields, and passes over it in rounds of
// whole lines, each round's parts made on threads at once and handed on in order, so that what
// a pass holds is a round's output, not the table's.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "runner/mapped_pages.h"

// The table `path` mapped read-only; `fault` says why it could not be ("could not read
// «path» («reason»)"), `text` is null for an empty table.
struct MappedTable {
  explicit MappedTable(const std::string& path);
  ~MappedTable();
  MappedTable(const MappedTable&) = delete;
  MappedTable& operator=(const MappedTable&) = delete;
  const char* text = nullptr;
  std::size_t size = 0;
  std::string fault;
};

// Fields first_field ... first_field + columns - 1 (numbered from 1, split at runs of blanks and
// tabs, as awk splits) of the line text[at, line_end), into `fields`; a missing one is empty.
void line_columns(const char* text, std::size_t at, std::size_t line_end, std::size_t first_field,
                  std::vector<std::string_view>* fields);

// For every line of text[begin, end) in order, its columns as line_columns gives them, handed
// to take(fields); the pages behind the reader are given back every kMappedWindow bytes and
// at the end, so that a pass over a large table keeps no more of it resident.
template <typename Take>
void for_each_line_columns(const char* text, std::size_t begin, std::size_t end,
                           std::size_t first_field, std::vector<std::string_view>* fields,
                           const Take& take) {
  std::size_t read_to = begin;
  for (std::size_t at = begin; at < end;) {
    if (at - read_to >= kMappedWindow) {
      release_mapped_pages(text, read_to, at);
      read_to = at;
    }
    const void* found = std::memchr(text + at, '\n', end - at);
    const std::size_t line_end =
        found == nullptr ? end : static_cast<std::size_t>(static_cast<const char*>(found) - text);
    line_columns(text, at, line_end, first_field, fields);
    at = line_end + 1;
    take(*fields);
  }
  release_mapped_pages(text, read_to, end);
}

// Writes the whole of `text` to `fd`; false with errno set when it cannot.
bool write_whole(int fd, const std::string& text);

// The bytes of a round for each thread.
constexpr std::size_t kLineRound = 8 << 20;

// Where the part after `at` begins: after the next line end, or at the end.
inline std::size_t next_line_start(const char* text, std::size_t size, std::size_t at) {
  const void* end = std::memchr(text + at, '\n', size - at);
  return end == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(end) - text) + 1;
}

// awk's records in [begin, end): every line end closes one, and so does the end of the text.
inline long long line_records(const char* text, std::size_t begin, std::size_t end) {
  if (begin == end) return 0;
  const long long ends = std::count(text + begin, text + end, '\n');
  return ends + (text[end - 1] == '\n' ? 0 : 1);
}

// Cuts text[0, size) into rounds of kLineRound bytes a thread and each round into parts of whole
// lines, a megabyte at least each. For every part, on up to `threads` threads at once,
// make(begin, end, first, &out) appends to `out` what the lines of [begin, end) give, `first`
// being the number from 0 of the part's first line; then hand(out) takes the round's parts in
// order and returns false to stop. Returns whether every part was handed on.
template <typename Make, typename Hand>
bool in_line_rounds(const char* text, std::size_t size, unsigned threads, const Make& make,
                    const Hand& hand) {
  const std::size_t round_size = kLineRound * std::max(1u, threads);
  long long number = 0;
  for (std::size_t begin = 0; begin < size;) {
    const std::size_t end =
        size - begin <= round_size ? size : next_line_start(text, size, begin + round_size);
    const std::size_t length = end - begin;
    const std::size_t parts =
        std::max<std::size_t>(1, std::min<std::size_t>(threads, length / (1 << 20) + 1));
    std::vector<std::size_t> bounds(parts + 1, end);
    bounds[0] = begin;
    for (std::size_t p = 1; p < parts; ++p)
      bounds[p] = std::max(bounds[p - 1], next_line_start(text, end, begin + length / parts * p));
    const auto in_parallel = [parts](const auto& work) {
      std::vector<std::thread> workers;
      for (std::size_t p = 1; p < parts; ++p) workers.emplace_back(work, p);
      work(0);
      for (std::thread& worker : workers) worker.join();
    };
    std::vector<long long> counts(parts, 0), firsts(parts + 1, number);
    in_parallel([&](std::size_t p) { counts[p] = line_records(text, bounds[p], bounds[p + 1]); });
    for (std::size_t p = 0; p < parts; ++p) firsts[p + 1] = firsts[p] + counts[p];
    std::vector<std::string> out(parts);
    in_parallel([&](std::size_t p) { make(bounds[p], bounds[p + 1], firsts[p], &out[p]); });
    for (const std::string& part : out)
      if (!hand(part)) return false;
    number = firsts[parts];
    begin = end;
  }
  return true;
}
