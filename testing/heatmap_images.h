// What the heatmaps show, read from R itself rather than from the pixels: a plot script run
// again with png() and image() noting the file opened and every matrix drawn into it, so that
// a test compares the cells with the table they come from whatever the picture's size, margins
// or colour bar.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// One call of image(): z as R holds it, `columns` of `rows` values each (column-major); NA and
// NaN are NaN.
struct DrawnImage {
  std::string file;  // the png() file it was drawn into, as the script names it
  std::size_t rows = 0, columns = 0;
  std::vector<double> z;
  double at(std::size_t row, std::size_t column) const { return z[column * rows + row]; }
};

// Runs `script` (a file in `dir`) with Rscript in `dir`, its PNGs drawn into `drawn_into` (a
// directory, so the files the run wrote stay as they are). Empty, with `error` set, when R
// failed.
std::vector<DrawnImage> images_drawn_by(const std::string& dir, const std::string& script,
                                        const std::string& drawn_into, std::string* error);

// The indices of a RESULTS/GlobalSensitivity.dat, its columns found by the header's names: for
// every index column, cells[column][node][parameter], nodes and parameters in the order the
// table first names them. Empty names, with `error` set, when the table cannot be read.
struct IndexTable {
  std::vector<std::string> nodes, parameters;
  std::map<std::string, std::vector<std::vector<double>>> cells;
};
IndexTable read_index_table(const std::string& path, std::string* error);

// Whether the heatmaps of the run in `run_dir` show its table: empty when the cells of
// RESULTS/GlobalSensitivity_ST.png and _S1.png are the columns ST and S1 of
// RESULTS/GlobalSensitivity.dat (held to the colour scale's 0 to 1), every parameter a column
// of the picture in the table's order and every node a row, the first on top; otherwise the
// first disagreement. The script module_SENS/runfile_GlobalSensitivity.r is run again,
// drawing into `drawn_into`.
std::string heatmaps_against_table(const std::string& run_dir, const std::string& drawn_into);
