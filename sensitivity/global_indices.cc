#include "sensitivity/global_indices.h"

#include <cmath>
#include <limits>

namespace {

// Digits of the cells 0, 1, … of the first `axes` axes, the last one fastest.
class Odometer {
 public:
  Odometer(const std::vector<std::size_t>& levels, std::size_t axes)
      : levels_(levels), digits_(axes, 0) {}
  const std::vector<std::size_t>& digits() const { return digits_; }
  void next() {
    for (std::size_t k = digits_.size(); k-- > 0;) {
      if (++digits_[k] < levels_[k]) return;
      digits_[k] = 0;
    }
  }

 private:
  const std::vector<std::size_t>& levels_;
  std::vector<std::size_t> digits_;
};

struct Moments {
  double mean = 0;
  double squares = 0;  // Σ (v − mean)²
  bool moves = false;  // not every value the same
};

// Over the finite values; two passes, so the squares carry no cancellation.
Moments moments(const double* values, std::size_t cells, std::size_t n) {
  Moments m;
  if (n == 0) return m;
  double sum = 0, low = std::numeric_limits<double>::infinity(), high = -low;
  for (std::size_t c = 0; c < cells; ++c) {
    const double v = values[c];
    if (!std::isfinite(v)) continue;
    sum += v;
    low = std::fmin(low, v), high = std::fmax(high, v);
  }
  m.mean = sum / static_cast<double>(n);
  // A mean of equal values need not equal them in floating point: the node does not move.
  m.moves = low != high;
  if (!m.moves) return m;
  for (std::size_t c = 0; c < cells; ++c)
    if (std::isfinite(values[c])) m.squares += (values[c] - m.mean) * (values[c] - m.mean);
  return m;
}

// ST of every axis: the variance within the groups of cells that share every other axis's
// level, over the whole variance.
std::vector<double> total_indices(const GridShape& shape, const double* values, double squares) {
  const std::size_t cells = shape.cells();
  const std::vector<std::size_t> strides = shape.strides();
  std::vector<double> total(shape.levels.size());
  for (std::size_t k = 0; k < shape.levels.size(); ++k) {
    const std::size_t levels = shape.levels[k], stride = strides[k], block = levels * stride;
    double within = 0;
    for (std::size_t start = 0; start < cells; start += block) {
      for (std::size_t base = start; base < start + stride; ++base) {
        double sum = 0;
        std::size_t n = 0;
        for (std::size_t l = 0; l < levels; ++l) {
          const double v = values[base + l * stride];
          if (std::isfinite(v)) sum += v, ++n;
        }
        if (n < 2) continue;
        const double mean = sum / static_cast<double>(n);
        for (std::size_t l = 0; l < levels; ++l) {
          const double v = values[base + l * stride];
          if (std::isfinite(v)) within += (v - mean) * (v - mean);
        }
      }
    }
    total[k] = within / squares;
  }
  return total;
}

// The sums of the centred values of both views over every level and pair of levels.
struct Bins {
  std::vector<std::vector<double>> levels[2];
  std::vector<std::vector<double>> pairs[2];
};

// Sums the cells into the level and pair bins by reducing the grid one axis at a time, last
// first: after the reduction over the axes after j, the sum of a prefix of levels
// (l_0 … l_j) of each view is binned for axis j and for every pair (i, j), i < j. The sums of
// a prefix are kept in the first two cells of its block (every axis has two levels at
// least), so no memory beyond the values is needed. `cell_views` gives the centred views of
// a cell: the values hold ln y when the ln view exists, y otherwise.
template <typename CellViews>
Bins bin_by_reduction(const GridShape& shape, const GridCounts& counts, double* values,
                      CellViews cell_views) {
  const std::size_t axes = shape.levels.size();
  const std::vector<std::size_t> strides = shape.strides();
  const auto pairs = axis_pairs(axes);
  Bins bins;
  for (int view = 0; view < 2; ++view) {
    bins.levels[view] = counts.levels;
    for (auto& bin : bins.levels[view]) bin.assign(bin.size(), 0);
    bins.pairs[view] = counts.pairs;
    for (auto& bin : bins.pairs[view]) bin.assign(bin.size(), 0);
  }
  // pair_of[i][j]: the index of the pair (i, j) in axis_pairs.
  std::vector<std::vector<std::size_t>> pair_of(axes, std::vector<std::size_t>(axes));
  for (std::size_t p = 0; p < pairs.size(); ++p) pair_of[pairs[p].first][pairs[p].second] = p;

  std::size_t prefixes = shape.cells();
  for (std::size_t j = axes; j-- > 0;) {
    const std::size_t stride = strides[j], levels_j = shape.levels[j];
    Odometer odometer(shape.levels, j + 1);
    double group[2] = {0, 0};
    for (std::size_t q = 0; q < prefixes; ++q, odometer.next()) {
      double v[2];
      if (j + 1 == axes) {
        cell_views(values[q], v);
      } else {
        v[0] = values[q * stride], v[1] = values[q * stride + 1];
      }
      const std::vector<std::size_t>& d = odometer.digits();
      for (int view = 0; view < 2; ++view) {
        bins.levels[view][j][d[j]] += v[view];
        for (std::size_t i = 0; i < j; ++i)
          bins.pairs[view][pair_of[i][j]][d[i] * levels_j + d[j]] += v[view];
        group[view] += v[view];
      }
      if (j > 0 && d[j] + 1 == levels_j) {  // the prefix (l_0 … l_{j-1}) is complete
        const std::size_t first = (q + 1 - levels_j) * stride;
        values[first] = group[0], values[first + 1] = group[1];
        group[0] = group[1] = 0;
      }
    }
    prefixes /= levels_j;
  }
  return bins;
}

// Σ over the bins of n_b · m_b² = S_b² / n_b, the sums being of centred values.
double between(const std::vector<double>& sums, const std::vector<double>& counts) {
  double total = 0;
  for (std::size_t b = 0; b < sums.size(); ++b)
    if (counts[b] > 0) total += sums[b] * sums[b] / counts[b];
  return total;
}

void fill(ViewIndices& view, std::size_t axes, double value) {
  view.S1.assign(axes, value);
  view.ST.assign(axes, value);
  view.S2.assign(axes * (axes - 1) / 2, value);
}

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> axis_pairs(std::size_t axes) {
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  for (std::size_t i = 0; i < axes; ++i)
    for (std::size_t j = i + 1; j < axes; ++j) pairs.emplace_back(i, j);
  return pairs;
}

GridCounts count_conditions(const GridShape& shape, const double* values) {
  const std::size_t axes = shape.levels.size();
  GridCounts counts;
  for (std::size_t levels : shape.levels) counts.levels.emplace_back(levels, 0.0);
  const auto pairs = axis_pairs(axes);
  for (const auto& [i, j] : pairs)
    counts.pairs.emplace_back(shape.levels[i] * shape.levels[j], 0.0);
  Odometer odometer(shape.levels, axes);
  const std::size_t cells = shape.cells();
  for (std::size_t c = 0; c < cells; ++c, odometer.next()) {
    if (!std::isfinite(values[c])) continue;
    const std::vector<std::size_t>& d = odometer.digits();
    ++counts.conditions;
    for (std::size_t k = 0; k < axes; ++k) ++counts.levels[k][d[k]];
    for (std::size_t p = 0; p < pairs.size(); ++p)
      ++counts.pairs[p][d[pairs[p].first] * shape.levels[pairs[p].second] + d[pairs[p].second]];
  }
  return counts;
}

NodeIndices node_indices(const GridShape& shape, const GridCounts& counts, double* values) {
  const std::size_t axes = shape.levels.size();
  const std::size_t cells = shape.cells();
  const std::size_t n = counts.conditions;
  NodeIndices indices;
  // Without a condition that has a steady state nothing was measured: 0 would read as "no
  // influence".
  if (n == 0) {
    fill(indices.y, axes, std::numeric_limits<double>::quiet_NaN());
    fill(indices.ln, axes, std::numeric_limits<double>::quiet_NaN());
    return indices;
  }

  const Moments y = moments(values, cells, n);
  if (y.moves) indices.y.ST = total_indices(shape, values, y.squares);
  bool positive = true;
  for (std::size_t c = 0; c < cells && positive; ++c)
    positive = !(std::isfinite(values[c]) && values[c] <= 0);
  Moments ln;
  if (positive) {
    // The values become ln y; the y view takes them back through exp.
    for (std::size_t c = 0; c < cells; ++c)
      if (std::isfinite(values[c])) values[c] = std::log(values[c]);
    ln = moments(values, cells, n);
    if (ln.moves) indices.ln.ST = total_indices(shape, values, ln.squares);
  }

  if (y.moves || ln.moves) {
    const double mean_y = y.mean, mean_ln = ln.mean;
    const Bins bins = bin_by_reduction(shape, counts, values, [&](double value, double* v) {
      if (!std::isfinite(value)) {
        v[0] = v[1] = 0;
      } else if (positive) {
        v[0] = std::exp(value) - mean_y, v[1] = value - mean_ln;
      } else {
        v[0] = value - mean_y, v[1] = 0;
      }
    });
    const auto pairs = axis_pairs(axes);
    const Moments* views[2] = {&y, &ln};
    ViewIndices* out[2] = {&indices.y, &indices.ln};
    for (int view = 0; view < 2; ++view) {
      if (!views[view]->moves) continue;
      const double squares = views[view]->squares;
      for (std::size_t k = 0; k < axes; ++k)
        out[view]->S1.push_back(between(bins.levels[view][k], counts.levels[k]) / squares);
      for (std::size_t p = 0; p < pairs.size(); ++p)
        out[view]->S2.push_back(between(bins.pairs[view][p], counts.pairs[p]) / squares -
                                out[view]->S1[pairs[p].first] - out[view]->S1[pairs[p].second]);
    }
  }
  if (!y.moves) fill(indices.y, axes, 0);
  if (!positive) {
    fill(indices.ln, axes, std::numeric_limits<double>::quiet_NaN());
  } else if (!ln.moves) {
    fill(indices.ln, axes, 0);
  }
  return indices;
}
