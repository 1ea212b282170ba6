// The node values of the rows of a result table that the PCA analyses, as binary numbers: what
// the analysis of a large table reads through a pipe, a block at a time, in place of a working
// copy of the table on the disk.
#pragma once

#include <cstddef>
#include <string>

// Which rows a table gives the PCA: of the steady-state table those whose values are not all 0
// (the mark of a condition without a steady state), of the sensitivity table those whose values
// hold no "inf" or "nan", the rows the extraction's scripts keep.
enum class PCARows { kSteadyState, kSensitivity };

// Writes to `fd`, for each row of `table` that `kind` keeps, in order, the `columns` values of
// fields first_field ... (numbered from 1, split as awk splits) as doubles in the machine's own
// order; a missing or unreadable value is a NaN, for the reader to refuse. Uses up to `threads`
// threads. Returns the number of rows written, or -1 with `fault` set.
long long stream_node_values(const std::string& table, PCARows kind, std::size_t first_field,
                             std::size_t columns, unsigned threads, int fd, std::string* fault);
