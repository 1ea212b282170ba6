// The pass of extract_PCA_data_sens.sh over the sensitivity table, done by Pelmarin itself on
// several threads: the table is the run's largest file and one awk reads it at 250 MB/s.
#pragma once

#include <cstddef>
#include <string>

// Appends to `out` the line the script's awk prints for each line of `table`: the line's
// number from 0, then fields first_field ... first_field + columns - 1 (numbered from 1,
// split at runs of blanks and tabs, a missing one empty), each after a blank and followed by
// one; a line whose fields hold "inf" or "nan" is left out and keeps its number. Uses up to
// `threads` threads. Returns the number of lines appended, or -1 with `fault` set when the
// table cannot be read or `out` not written whole.
long long append_numbered_columns(const std::string& table, const std::string& out,
                                  std::size_t first_field, std::size_t columns, unsigned threads,
                                  std::string* fault);
