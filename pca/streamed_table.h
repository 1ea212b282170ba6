// Which tables the PCA reads whole into R and which a block at a time from their result table,
// and the command that gives it the blocks.
#pragma once

#include <cstddef>
#include <string>

#include "pca/row_stream.h"

// Up to this many lines a result table's PCA table is written and R reads it whole, as ever;
// beyond, R sums the cross-products of blocks of rows streamed from the result table and holds
// no more than a block, and no PCA.dat is written.
constexpr std::size_t kMostRowsReadWhole = 500000;

// The line count beyond which a table streams: PELMARIN_PCA_WHOLE_ROWS when it is a count of
// lines, otherwise kMostRowsReadWhole, unless a test set another.
std::size_t most_rows_read_whole();
void set_most_rows_read_whole(std::size_t rows);

// The program that streams the rows: pelmarin_pca_rows beside the running executable (the
// build tree) or in lib/pelmarin under its prefix (installed), or "" when neither can run.
std::string pca_rows_program();

// Whether the PCA of `result_table` streams: it has more lines than most_rows_read_whole() and
// the program is there. Reads no more of the table than those lines.
bool pca_streams(const std::string& result_table);

// The shell command that streams the rows of `result_table` for `kind` with `threads` threads.
std::string pca_rows_command(PCARows kind, const std::string& result_table, unsigned threads);
