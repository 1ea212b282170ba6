// The steady-state table as the full factorial grid of the varied parameters' screened values,
// for the global sensitivity indices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Axis k is the k-th varied parameter in column order; a condition's cell is
// Σ level_k · stride_k with the last axis varying fastest.
struct GridShape {
  std::vector<std::size_t> levels;  // screened values of every axis
  std::size_t cells() const;
  std::vector<std::size_t> strides() const;
};

// One value per node and cell, node after node: values[node * cells + cell]. A cell whose
// row has a steady state holds a finite number; -inf marks a row without one (all zeros, or a
// value that is not a finite number), NaN a cell the table has no row for.
struct Grid {
  GridShape shape;
  std::size_t nodes = 0;
  std::vector<double> values;
  std::int64_t rows = 0;  // lines of the table
};

// Where each varied parameter sits and which values it takes.
struct GridAxis {
  std::size_t column;          // parameter index
  std::string name;            // for the messages
  std::vector<double> values;  // the screened values, ascending
};

// Reads the table (lines of `parameters` numbers, a TAB, `nodes` numbers) into `grid`, mapping
// every row to its cell by its parameter values, not by its place in the file. Empty when the
// table was read, otherwise why not: the file cannot be read, a line is not a whole row, a
// value is not one of its parameter's screened values, two lines are one condition, or the
// grid does not fit in memory.
std::string read_grid(const std::string& path, const std::vector<GridAxis>& axes,
                      std::size_t parameters, std::size_t nodes, Grid* grid);

// The axes of the network in the tables: the varied parameters in column order.
std::vector<GridAxis> varied_axes();
