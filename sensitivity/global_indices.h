// Variance-based indices of every varied parameter, computed exactly from the grid: on the
// discrete uniform distribution over the screened levels, over the conditions that have a
// steady state.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "sensitivity/global_grid.h"

// How many conditions with a steady state each level and each pair of levels holds; the
// same for every node.
struct GridCounts {
  std::size_t conditions = 0;               // n
  std::vector<std::vector<double>> levels;  // [axis][level]
  std::vector<std::vector<double>> pairs;   // [pair][level_i * L_j + level_j]
};

// The unordered pairs of axes i < j, i first, in the order of GridCounts::pairs.
std::vector<std::pair<std::size_t, std::size_t>> axis_pairs(std::size_t axes);

// Counts the cells whose value is finite.
GridCounts count_conditions(const GridShape& shape, const double* values);

// The indices of one view of a node (y or ln y), an entry per axis or per pair.
struct ViewIndices {
  std::vector<double> S1, ST, S2;
};

struct NodeIndices {
  ViewIndices y, ln;
};

// The indices of one node from its values (the cells of the shape, finite where there is a
// steady state); uses the values as its working space and leaves them changed. The ln view
// is NaN when a steady state is not above 0; a view that does not move has every index 0.
// Without a condition that has a steady state every index is NaN.
NodeIndices node_indices(const GridShape& shape, const GridCounts& counts, double* values);
