/*
 * Reduces the tables of a screen to the counts and summaries of a Landscape. The varied parameters
 * are listed first, then the map's axes and each node's parameter are chosen from that list, and
 * only then are the rows read, since the choices decide which columns are needed. Each row raises
 * the counters of its map cell and, with a steady state, adds its values to per-level lists. After
 * the pass the lists shrink to a median and a range. The choices are pointers into the list of
 * varied parameters, which must therefore stay unchanged until the end.
 */
#include "report/landscape.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "design/design.h"
#include "network/columns.h"
#include "network/tables.h"
#include "report/results.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The bins of a sampled factor's range that its maps and responses are drawn over.
const std::size_t kSampledBins = 9;

// A varied column of the tables with the levels its values fall into. The range is used only with
// a binned axis, where the logarithms need 0 < low < high.
struct Varied {
  std::size_t column;
  LevelAxis axis;            // the screened levels, or the centres of a sampled factor's bins
  double low = 0, high = 0;  // a sampled factor's range

  // The level of a value of the tables, or -1.
  long level(double value) const {
    if (!axis.binned) return screened_level(axis.values, value);
    const double bins = static_cast<double>(axis.values.size());
    // The position along the log scale, in bins: with a range of 1 to 1000 and nine bins, 20 gives
    // 1.301 / 3 * 9 = 3.9, which is level 3.
    const double at = std::log(value / low) / std::log(high / low) * bins;
    // A millionth of the log range is allowed at both ends for values rounded in the tables. The
    // negated test also turns away NaN, which fails both comparisons.
    if (!(at > -1e-6 * bins && at < bins * (1 + 1e-6))) return -1;
    // The upper end gives 9 of nine bins and belongs to the last, 8; a value a hair below the
    // lower end floors to -1 and belongs to bin 0.
    return std::clamp(static_cast<long>(std::floor(at)), 0L, static_cast<long>(bins) - 1);
  }
};

// The order of the result matters: its first one or two entries are the axes when no pair can be
// chosen, and its first is a node's parameter when no index names one.
std::vector<Varied> varied_parameters() {
  std::vector<Varied> varied;
  if (SCREEN_DESIGN.sampled) {
    // Log-spaced bins of each factor's range; an odd count keeps the sample's dyadic points
    // off their edges.
    for (const Factor& f : design_factors()) {
      Varied v{f.column, {f.name, {}, true}, f.low, f.high};
      // Half a step in from the bin's edge on the log scale: for 1 to 1000 the middle bin, k = 4,
      // is centred on 1000^0.5 = 31.6.
      for (std::size_t k = 0; k < kSampledBins; ++k)
        v.axis.values.push_back(f.low * std::pow(f.high / f.low, (k + 0.5) / kSampledBins));
      varied.push_back(v);
    }
    return varied;
  }
  const std::vector<ColumnParameter> columns = parameters_in_column_order();
  for (std::size_t p : varied_parameter_indexes())
    varied.push_back({p, {columns[p].name, screened_values(*columns[p].range), false}});
  return varied;
}

// The result points into `varied`; null when no varied parameter has the name.
const Varied* named(const std::vector<Varied>& varied, const std::string& name) {
  for (const Varied& v : varied)
    if (v.axis.name == name) return &v;
  return nullptr;
}

// The pair of the largest S2, or the first two varied parameters, or the one.
std::vector<const Varied*> map_axes(const std::vector<Varied>& varied, std::string* chosen_by) {
  if (varied.empty()) return {};
  const LargestPair pair = read_largest_pair();
  const Varied* first = pair.found ? named(varied, pair.first) : nullptr;
  const Varied* second = pair.found ? named(varied, pair.second) : nullptr;
  // Both names must be varied and differ, or the map would get a missing axis or the same one
  // twice.
  if (first && second && first != second) {
    *chosen_by = "the pair with the largest second-order index S2 (" + pair.s2 + ", of node " +
                 pair.node + ")";
    return {first, second};
  }
  if (varied.size() == 1) {
    *chosen_by = varied[0].axis.binned ? "the one factor" : "the one varied parameter";
    return {&varied[0]};
  }
  *chosen_by = varied[0].axis.binned
                   ? "the first two factors (no second-order index S2 to choose by)"
                   : "the first two varied parameters (no second-order index S2 to choose by)";
  return {&varied[0], &varied[1]};
}

}  // namespace

double median_of(std::vector<double>& values) {
  if (values.empty()) return kNaN;
  const std::size_t half = values.size() / 2;
  // Leaves the upper middle value at `half` with nothing larger before it, so the lower middle is
  // the maximum of the front part: 4, 1, 3, 2 gives 3 and 2, and the median 2.5.
  std::nth_element(values.begin(), values.begin() + half, values.end());
  const double upper = values[half];
  if (values.size() % 2 == 1) return upper;
  const double lower = *std::max_element(values.begin(), values.begin() + half);
  return lower + (upper - lower) / 2;
}

Landscape read_landscape() {
  Landscape land;
  const std::vector<Varied> varied = varied_parameters();
  const std::size_t nodes = NODE_NAME.size();

  // The columns read of every row: the map's axes, then each node's parameter.
  std::vector<std::size_t> columns;
  std::vector<const Varied*> read;
  // Gives the place of a parameter's value in row.values, adding the column at first use. A
  // parameter that is both an axis and some node's choice is read once; comparing pointers is
  // enough, as they all point into `varied`.
  const auto column_of = [&](const Varied* v) {
    const auto at = std::find(read.begin(), read.end(), v);
    if (at != read.end()) return static_cast<std::size_t>(at - read.begin());
    read.push_back(v);
    columns.push_back(v->column);
    return read.size() - 1;
  };
  const std::vector<const Varied*> axes = map_axes(varied, &land.map.chosen_by);
  std::vector<std::size_t> axis_field;
  for (const Varied* v : axes) {
    land.map.axes.push_back(v->axis);
    axis_field.push_back(column_of(v));
  }
  // Zero cells switch the map off when nothing is varied; otherwise the product of the axes'
  // levels, 81 for two of nine.
  std::size_t cells = axes.empty() ? 0 : 1;
  for (const Varied* v : axes) cells *= v->axis.values.size();
  for (auto* counts :
       {&land.map.conditions, &land.map.several_states, &land.map.oscillating, &land.map.without})
    counts->assign(cells, 0);

  std::vector<std::size_t> response_field;
  if (!varied.empty()) {
    const GlobalIndices global = read_global_indices(1);
    for (std::size_t node = 0; node < nodes; ++node) {
      const Varied* chosen = nullptr;
      std::string chosen_by;
      for (const NodeRanking& ranking : global.nodes)
        if (ranking.node == NODE_NAME[node] && !ranking.largest.empty() &&
            std::isfinite(std::strtod(ranking.largest[0].second.c_str(), nullptr))) {
          // Null when the ranked name is not a varied parameter; the fallback below then replaces
          // the reason too.
          chosen = named(varied, ranking.largest[0].first);
          chosen_by = "its largest total index ST (" + ranking.largest[0].second + ")";
        }
      if (!chosen) {
        chosen = &varied[0];
        chosen_by = "the first varied parameter (no total index ST to choose by)";
      }
      Response r;
      r.node = NODE_NAME[node];
      r.axis = chosen->axis;
      r.chosen_by = chosen_by;
      land.responses.push_back(r);
      response_field.push_back(column_of(chosen));
    }
  }
  // Each response's values at each of its levels.
  std::vector<std::vector<std::vector<double>>> at_level(land.responses.size());
  // Indexed by node, then level; a list holds one value per condition that has a steady state
  // there.
  for (std::size_t n = 0; n < land.responses.size(); ++n)
    at_level[n].resize(land.responses[n].axis.values.size());

  // Sized only now that column_of has registered the columns; the buffer is reused for each row.
  std::vector<long> levels(read.size());
  land.found = for_each_condition(columns, nodes, [&](const ScreenedRow& row) {
    for (std::size_t k = 0; k < read.size(); ++k) levels[k] = read[k]->level(row.values[k]);
    if (cells > 0) {
      std::size_t cell = 0, stride = 1;
      bool inside = true;
      for (std::size_t a = 0; a < axes.size(); ++a) {
        const long level = levels[axis_field[a]];
        inside = inside && level >= 0;
        // The first axis runs fastest: level 2 of x and 3 of y with nine x levels is cell 2 + 3 *
        // 9 = 29. The max keeps a level of -1 from wrapping as an unsigned number; such a row is
        // not counted, as `inside` is false.
        cell += static_cast<std::size_t>(std::max(level, 0L)) * stride;
        stride *= axes[a]->axis.values.size();
      }
      if (inside) {
        // The counters do not exclude one another: a row may raise several, and its share is taken
        // of `conditions`.
        ++land.map.conditions[cell];
        if (row.stable_states >= 0) land.map.states_known = true;
        if (row.stable_states >= 2) ++land.map.several_states[cell];
        if (row.status == "oscillation") ++land.map.oscillating[cell];
        if (has_no_steady_state(row.status)) ++land.map.without[cell];
      }
    }
    // Comes after the map's counts, so a row without a steady state still counts there.
    if (!has_steady_state(row.states)) return;
    for (std::size_t n = 0; n < land.responses.size(); ++n) {
      const long level = levels[response_field[n]];
      if (level >= 0) at_level[n][level].push_back(row.states[n]);
    }
  });

  for (std::size_t n = 0; n < land.responses.size(); ++n) {
    Response& r = land.responses[n];
    for (std::vector<double>& values : at_level[n]) {
      // One entry per level goes into each of the four vectors, empty levels included, so they
      // stay aligned with axis.values.
      r.conditions.push_back(static_cast<long long>(values.size()));
      r.low.push_back(values.empty() ? kNaN : *std::min_element(values.begin(), values.end()));
      r.high.push_back(values.empty() ? kNaN : *std::max_element(values.begin(), values.end()));
      r.median.push_back(median_of(values));
      // Swapping with a temporary gives the list's memory back at once, where clear() would keep
      // its capacity.
      std::vector<double>().swap(values);
    }
  }

  for (const auto& [row, period] : read_oscillation_periods().rows) {
    // NaN is kept out of the list because it has no place in the order that the sort needs.
    if (std::isfinite(period))
      land.periods.push_back(period);
    else
      ++land.unmeasured_periods;
  }
  std::sort(land.periods.begin(), land.periods.end());
  return land;
}
