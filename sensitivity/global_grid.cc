/*
 * Turns a steady-state table into a dense array with one slot per node and per combination of
 * screened values. The axes give the level counts, from which the cell total and strides follow;
 * each line's parameter values then pick its cell, so the order of the lines does not matter.
 * Slots start as NaN, which marks conditions without a line and also exposes a repeated one. A
 * refused line can leave the grid partly filled, so its contents count only when the returned text
 * is empty.
 */
#include "sensitivity/global_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "network/columns.h"
#include "network/format.h"
#include "sensitivity/global_lines.h"

std::size_t GridShape::cells() const {
  std::size_t cells = 1;
  // Without axes the product stays 1, a single cell.
  for (std::size_t l : levels) cells *= l;
  return cells;
}

std::vector<std::size_t> GridShape::strides() const {
  std::vector<std::size_t> strides(levels.size());
  std::size_t stride = 1;
  // Levels 2, 3, 4 give strides 12, 4, 1.
  for (std::size_t k = levels.size(); k-- > 0;) strides[k] = stride, stride *= levels[k];
  return strides;
}

std::vector<GridAxis> varied_axes() {
  std::vector<GridAxis> axes;
  const std::vector<ColumnParameter> columns = parameters_in_column_order();
  for (std::size_t p : varied_parameter_indexes())
    axes.push_back({p, columns[p].name, screened_values(*columns[p].range)});
  return axes;
}

std::string read_grid(const std::string& path, const std::vector<GridAxis>& axes,
                      std::size_t parameters, std::size_t nodes, Grid* grid) {
  grid->shape.levels.clear();
  for (const GridAxis& axis : axes) grid->shape.levels.push_back(axis.values.size());
  grid->nodes = nodes;
  grid->rows = 0;
  const std::size_t cells = grid->shape.cells();
  const std::vector<std::size_t> strides = grid->shape.strides();
  try {
    grid->values.assign(cells * nodes, std::numeric_limits<double>::quiet_NaN());
  } catch (const std::bad_alloc&) {
    return "the " + std::to_string(cells) + " conditions of " + std::to_string(nodes) +
           " nodes do not fit in memory (" + std::to_string(cells * nodes * 8 / 1048576) + " MiB)";
  }
  // Which axis, if any, every parameter column is.
  std::vector<long> axis_of(parameters, -1);
  for (std::size_t k = 0; k < axes.size(); ++k) axis_of[axes[k].column] = static_cast<long>(k);
  std::vector<double> states(nodes);
  const std::string where = " of " + path;
  const auto not_a_row = [&](const std::string& at) {
    return at + " is not a row of " + std::to_string(parameters) + " parameters and " +
           std::to_string(nodes) + " steady states";
  };

  const std::string why = for_each_table_line(path, [&](const TableLine& line) -> std::string {
    ++grid->rows;
    // Only a refused line needs its place in words.
    const auto at = [&] { return "line " + std::to_string(line.number) + where; };
    FieldReader fields(line.begin, line.end);
    std::size_t cell = 0;
    double value = 0;
    for (std::size_t p = 0; p < parameters; ++p) {
      const long k = axis_of[p];
      // A column that is no axis is passed over, its value never compared with the screened ones.
      if (k < 0 ? !fields.skip() : !fields.number(&value)) return not_a_row(at());
      if (k < 0) continue;
      const long level = screened_level(axes[k].values, value);
      if (level < 0)
        return at() + ": " + axes[k].name + " = " + format_significant(value, 9) +
               " is none of its screened values";
      // With strides 12, 4, 1, levels 1, 2, 3 add up to cell 23, the last of 24.
      cell += static_cast<std::size_t>(level) * strides[k];
    }
    for (double& y : states)
      if (!fields.number(&y)) return not_a_row(at());
    if (!fields.at_end()) return not_a_row(at());
    // Node 0's slot answers for all nodes, since a row fills them together, and the -inf of an
    // unsettled row is not NaN.
    if (!std::isnan(grid->values[cell])) return at() + " repeats the condition of an earlier line";
    const bool steady = has_steady_state(states);
    for (std::size_t node = 0; node < nodes; ++node)
      grid->values[node * cells + cell] =
          steady ? states[node] : -std::numeric_limits<double>::infinity();
    return "";
  });
  return why;
}
