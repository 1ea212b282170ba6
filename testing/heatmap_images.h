// What the heatmaps show, read from R itself rather than from the pixels: a plot script run
// again with png() and image() noting the file opened and every matrix drawn into it, so that
// a test compares the cells with the table they come from whatever the picture's size, margins
// or colour bar.
#pragma once

#include <cstddef>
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
