/*
 * Turns the steady states of a sampled design into tables of sensitivity indices, one row per node
 * and factor, and with a second-order design one per node and pair of factors.
 * compute_sampled_sensitivity drives it: the steady-state table is read into one array and checked
 * line by line against the design, slices of that array go to the estimators on several threads,
 * and the text is put together afterwards in a fixed order. The array is filled before the threads
 * start and only read from then on, so it needs no lock. A step that fails gives its reason as
 * text, which ends up in the summary's shortfall; an empty text means success. The remaining
 * functions supply the R lines for the bars and the message about left-out points.
 */
#include "sensitivity/sampled_run.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <new>
#include <thread>
#include <vector>

#include "design/design.h"
#include "design/sample_points.h"
#include "network/columns.h"
#include "network/format.h"
#include "network/tables.h"
#include "runner/cores.h"
#include "sensitivity/global_effects.h"
#include "sensitivity/global_lines.h"
#include "sensitivity/sampled_indices.h"

namespace {

const char kTable[] = "RESULTS/GlobalSensitivity.dat";
const char kSteadyStates[] = "RESULTS/SteadyState.dat";
const char kPairsTable[] = "RESULTS/GlobalSensitivity_pairs.dat";

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every node's value at every condition in the design's order, node after node (8 bytes a node
// and a condition); NaN where the row has no steady state.
struct SampledValues {
  SampleLayout layout;
  std::size_t nodes = 0;
  std::vector<double> y;
  // The matrix runs fastest, then the point, then the node: with 40 conditions and 5 matrices,
  // node 1, point 3, matrix 2 is at 1·40 + 3·5 + 2 = 57.
  double at(std::size_t node, std::int64_t point, std::size_t matrix) const {
    return y[node * static_cast<std::size_t>(layout.conditions()) +
             static_cast<std::size_t>(point) * layout.matrices() + matrix];
  }
};

// Whether a value of the table is the design's: the block holds it with nine decimals, the
// solver writes it with nine significant digits.
bool is_design_value(double value, double design) {
  // Nine significant digits round by at most 5e-9 of the value and nine decimals by 5e-10, so each
  // term leaves a little room; the absolute one also keeps a design value of 0 comparable. For a
  // design value of 2 the allowance is 1.2e-8 + 1e-9 = 1.3e-8. A NaN compares false and is
  // refused.
  return std::fabs(value - design) <= 6e-9 * std::fabs(design) + 1e-9;
}

// Reads the table: its lines, in the order of the blocks' collection, are the design's
// conditions; a line whose factor values are not its condition's is refused.
std::string read_sampled_table(const std::vector<Factor>& factors, SampledValues* values) {
  const std::int64_t conditions = values->layout.conditions();
  // The condition of each line, from the blocks' spans: a few numbers a CPU, not one a line.
  const std::vector<BlockSpan> blocks = blocks_in_table_order(conditions, number_of_CPUs);
  // next is the condition of the coming line; at the end of a span it jumps to the first of the
  // following one, passing over empty spans. With spans [0,4), [8,12), [4,8) the fifth line is
  // condition 8.
  std::size_t block = 0;
  std::int64_t next = blocks.empty() ? 0 : blocks[0].first;
  const std::size_t parameters = parameter_count(), nodes = values->nodes;
  try {
    // Filled with NaN up front, so a condition whose line has no steady state needs no write of
    // its own.
    values->y.assign(static_cast<std::size_t>(conditions) * nodes, kNaN);
  } catch (const std::bad_alloc&) {
    return "the " + std::to_string(conditions) + " conditions of " + std::to_string(nodes) +
           " nodes do not fit in memory";
  }
  // From parameter column to place in factors; -1 marks a column the design does not vary, whose
  // field is read to get past it but not compared.
  std::vector<long> factor_of(parameters, -1);
  for (std::size_t i = 0; i < factors.size(); ++i)
    factor_of[factors[i].column] = static_cast<long>(i);
  std::vector<double> states(nodes), design;
  std::int64_t design_first = 0;
  const std::int64_t chunk = 4096;
  std::int64_t lines = 0;
  const std::string why =
      for_each_table_line(kSteadyStates, [&](const TableLine& line) -> std::string {
        const auto at = [&] {
          return "line " + std::to_string(line.number) + " of " + kSteadyStates;
        };
        // Has to come before the walk over the spans: after the last condition, or with no
        // conditions at all, there is no further span to step to.
        if (lines >= conditions)
          return at() + " is beyond the " + std::to_string(conditions) +
                 " conditions of the design";
        while (next == blocks[block].end) next = blocks[++block].first;
        // Advanced before the fields are read, so that a line without a steady state still uses up
        // its condition and the lines after it stay matched to theirs.
        const std::int64_t n = next++;
        ++lines;
        // The design's values of a run of conditions, as the blocks hold them.
        if (design.empty() || n < design_first || n >= design_first + chunk) {
          // The window starts at n itself, so a jump to another span computes a new one, and it is
          // cut at the design's end: of 10000 conditions, a window opened at 8192 asks for 1808.
          design_first = n;
          design = condition_values(values->layout, factors, n, std::min(chunk, conditions - n));
        }
        FieldReader fields(line.begin, line.end);
        double value = 0;
        for (std::size_t p = 0; p < parameters; ++p) {
          if (!fields.number(&value))
            return at() + " is not a row of " + std::to_string(parameters) + " parameters and " +
                   std::to_string(nodes) + " steady states";
          const long i = factor_of[p];
          if (i >= 0 &&
              !is_design_value(value,
                               design[static_cast<std::size_t>(n - design_first) * factors.size() +
                                      static_cast<std::size_t>(i)]))
            return at() + ": " + factors[static_cast<std::size_t>(i)].name + " = " +
                   format_significant(value, 9) + " is not the value of its design point";
        }
        for (double& y : states)
          if (!fields.number(&y))
            return at() + " is not a row of " + std::to_string(parameters) + " parameters and " +
                   std::to_string(nodes) + " steady states";
        // A line with too many fields is refused just as one with too few.
        if (!fields.at_end())
          return at() + " is not a row of " + std::to_string(parameters) + " parameters and " +
                 std::to_string(nodes) + " steady states";
        // The line is accepted, and its entries stay NaN for every node.
        if (!has_steady_state(states)) return "";
        // A line holds one condition across the nodes, while y keeps each node's conditions
        // together, so neighbouring states land `conditions` entries apart.
        for (std::size_t node = 0; node < nodes; ++node)
          values->y[node * static_cast<std::size_t>(conditions) + static_cast<std::size_t>(n)] =
              states[node];
        return "";
      });
  if (!why.empty()) return why;
  // Surplus lines were refused during the reading, so this catches a table that ends early.
  if (lines != conditions)
    return std::string(kSteadyStates) + " holds " + std::to_string(lines) + " lines for the " +
           std::to_string(conditions) + " conditions of the design";
  return "";
}

// One factor's values at every node.
std::vector<FactorValues> values_of_factor(const SampledValues& values, std::size_t factor) {
  std::vector<FactorValues> of(values.nodes);
  const std::size_t points = static_cast<std::size_t>(values.layout.points);
  for (FactorValues& at : of) at.a.reserve(points), at.b.reserve(points), at.ab.reserve(points);
  for (std::size_t node = 0; node < values.nodes; ++node)
    for (std::int64_t j = 0; j < values.layout.points; ++j) {
      // NaN values are copied too: entry j must be the same base point in all three rows, and the
      // estimators leave out the incomplete points themselves.
      of[node].a.push_back(values.at(node, j, kMatrixA));
      of[node].b.push_back(values.at(node, j, kMatrixB));
      of[node].ab.push_back(values.at(node, j, matrix_AB(factor)));
    }
  return of;
}

// One pair's values at every node.
std::vector<PairValues> values_of_pair(const SampledValues& values, std::size_t j, std::size_t k) {
  // The pair estimate takes five rows a point, BA_j among them; the caller asks for pairs only
  // when SCREEN_DESIGN.second_order is set.
  std::vector<PairValues> of(values.nodes);
  const std::size_t d = values.layout.factors;
  const std::size_t points = static_cast<std::size_t>(values.layout.points);
  for (PairValues& at : of)
    for (std::vector<double>* column : {&at.a, &at.b, &at.ab_j, &at.ab_k, &at.ba_j})
      column->reserve(points);
  for (std::size_t node = 0; node < values.nodes; ++node)
    for (std::int64_t p = 0; p < values.layout.points; ++p) {
      of[node].a.push_back(values.at(node, p, kMatrixA));
      of[node].b.push_back(values.at(node, p, kMatrixB));
      of[node].ab_j.push_back(values.at(node, p, matrix_AB(j)));
      of[node].ab_k.push_back(values.at(node, p, matrix_AB(k)));
      of[node].ba_j.push_back(values.at(node, p, matrix_BA(j, d)));
    }
  return of;
}

std::string number(double value) { return format_significant(value, 9); }

// Runs work(i) for i from 0 to count - 1 on the run's threads.
void on_threads(std::size_t count, const std::function<void(std::size_t)>& work) {
  // The shared counter hands out each index exactly once, and a thread that finishes early takes
  // the next, so uneven items balance out. work runs concurrently: each call may write only to its
  // own slot and must let no exception out, since one leaving a std::thread ends the program.
  std::atomic<std::size_t> next{0};
  const auto take = [&] {
    for (std::size_t i; (i = next++) < count;) work(i);
  };
  std::vector<std::thread> workers;
  // The calling thread counts as one: 3 items on 8 threads start 2 workers. With a count of 0 none
  // start and take returns at once.
  const unsigned threads = static_cast<unsigned>(std::min<std::size_t>(count, run_threads()));
  for (unsigned w = 1; w < threads; ++w) workers.emplace_back(take);
  take();
  // The workers use next and work by reference, so they must finish before this function returns.
  for (std::thread& worker : workers) worker.join();
}

// RESULTS/GlobalSensitivity_pairs.dat: every node and pair of factors j < k, j first in column
// order.
std::string pairs_text(const SampledValues& values, const std::vector<Factor>& factors) {
  // Each unordered pair once, d·(d − 1)/2 in all: 4 factors give 6, from (0,1) to (2,3).
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  for (std::size_t j = 0; j < factors.size(); ++j)
    for (std::size_t k = j + 1; k < factors.size(); ++k) pairs.push_back({j, k});
  // Sized before the threads start, so each writes its own element and the order of the rows does
  // not depend on which finishes first.
  std::vector<std::vector<PairIndices>> indices(pairs.size());
  on_threads(pairs.size(), [&](std::size_t p) {
    indices[p] = pair_indices(values_of_pair(values, pairs[p].first, pairs[p].second), p);
  });
  std::string text = "node\tparameter_1\tparameter_2\tS2\tS2_conf\tS2_ln\tS2_ln_conf\n";
  for (std::size_t node = 0; node < values.nodes; ++node)
    for (std::size_t p = 0; p < pairs.size(); ++p) {
      const PairIndices& of = indices[p][node];
      text += NODE_NAME[node] + "\t" + factors[pairs[p].first].name + "\t" +
              factors[pairs[p].second].name;
      for (double v : {of.S2.value, of.S2.conf, of.S2_ln.value, of.S2_ln.conf})
        text += "\t" + number(v);
      text += "\n";
    }
  return text;
}

}  // namespace

GlobalSummary compute_sampled_sensitivity() {
  GlobalSummary summary;
  const std::vector<Factor> factors = design_factors();
  // Without factors this returns before any file is read, with an empty shortfall: varied is what
  // tells this case from success.
  summary.varied = !factors.empty();
  if (!summary.varied) return summary;
  SampledValues values;
  // The layout and the node count must be set before the table is read, as they give the size of
  // the array and the width of a line.
  values.layout = {SCREEN_DESIGN.points, factors.size(), SCREEN_DESIGN.second_order};
  values.nodes = NODE_NAME.size();
  summary.shortfall = read_sampled_table(factors, &values);
  if (!summary.shortfall.empty()) return summary;
  // The effects are asked for in the order of factors, so that effects[i] and indices[i] below
  // belong to the same factor.
  std::vector<std::size_t> columns;
  for (const Factor& f : factors) columns.push_back(f.column);
  Effects effects;
  summary.shortfall = read_effects("RESULTS/Sensitivity.dat", columns, values.nodes, &effects);
  if (!summary.shortfall.empty()) return summary;

  // The factors on the run's threads; each draws its own resamples.
  std::vector<std::vector<FactorIndices>> indices(factors.size());
  on_threads(factors.size(),
             [&](std::size_t i) { indices[i] = factor_indices(values_of_factor(values, i), i); });

  // A point is left out when it lacks a steady state at A or B, or at some AB_i.
  summary.conditions = static_cast<std::size_t>(values.layout.points);
  for (std::int64_t j = 0; j < values.layout.points; ++j) {
    // A line is stored for all nodes or for none, so node 0 stands for the others.
    bool whole = values.nodes > 0;
    // With 3 factors this looks at matrices 0 to 4: A, B and the three AB_i, not the BA rows of a
    // second-order design. A point missing only at one AB_i counts as left out here, yet the other
    // factors still use it.
    for (std::size_t m = 0; whole && m < 2 + factors.size(); ++m)
      whole = !std::isnan(values.at(0, j, m));
    if (!whole) ++summary.left_out;
  }

  std::string text =
      "node\tparameter\tconditions\tS1\tS1_conf\tST\tST_conf\tS1_ln\tS1_ln_conf\tST_ln\tST_ln_"
      "conf\tmu_star\tmu\tsigma\n";
  for (std::size_t node = 0; node < values.nodes; ++node)
    for (std::size_t i = 0; i < factors.size(); ++i) {
      const FactorIndices& of = indices[i][node];
      const EffectStatistics& e = effects[i][node];
      // This count is the factor's own and may differ between factors. The values after it must
      // keep the order of the header above.
      text += NODE_NAME[node] + "\t" + factors[i].name + "\t" + std::to_string(of.conditions);
      for (double v : {of.S1.value, of.S1.conf, of.ST.value, of.ST.conf, of.S1_ln.value,
                       of.S1_ln.conf, of.ST_ln.value, of.ST_ln.conf, e.mu_star, e.mu, e.sigma})
        text += "\t" + number(v);
      text += "\n";
    }
  summary.shortfall = write_global_table(kTable, text);
  // The pairs are computed only once the main table is written; if their table fails, the main one
  // stays and the shortfall gives the reason. A single factor has no pair.
  if (summary.shortfall.empty() && SCREEN_DESIGN.second_order && factors.size() >= 2)
    summary.shortfall = write_global_table(kPairsTable, pairs_text(values, factors));
  return summary;
}

// The script's last line names the same file as seen from a directory beside RESULTS, so the two
// must change together.
const char* const kSampledBarsPlot = "RESULTS/GlobalSensitivity_bars.png";

// A panel per node, the bars of S1 and ST side by side per factor, each with its interval; an
// index that is nan has no bar.
std::string sampled_bars_script() {
  // S1 and ST form the two rows of a matrix, and barplot returns centres of the same shape, so one
  // mask picks matching bars and intervals. The axis reaches at least from 0 to 1 and stretches
  // for intervals beyond, such as those of a negative estimate. Intervals of zero width are
  // skipped because R warns about arrows without length. The picture grows with the data: 3 nodes
  // give a height of 140 + 240·3 = 860, 12 factors a width of 220 + 44·12 = 748.
  return R"R(##  Bars of the sampled indices with their 95 % bootstrap intervals: a panel per node
bars <- function(file) {
  width <- max(640, 220 + 44 * length(parameters))
  height <- 140 + 240 * length(nodes)
  png(filename=file, width=width, height=height, pointsize=12)
  bottom <- max(strwidth(label(parameters), units="inches")) + 0.3
  par(mfrow=c(length(nodes), 1), mai=c(bottom, 0.8, 0.4, 0.2), oma=c(0, 0, 2.5, 0))
  colours <- c("#4477AA", "#EE6677")
  for (node in nodes) {
    rows <- table[table$node == node, , drop=FALSE]
    values <- rbind(as.numeric(rows$S1), as.numeric(rows$ST))
    conf <- rbind(as.numeric(rows$S1_conf), as.numeric(rows$ST_conf))
    top <- max(1, values + conf, na.rm=TRUE)
    low <- min(0, values - conf, na.rm=TRUE)
    centres <- barplot(values, beside=TRUE, names.arg=label(rows$parameter), las=2, ylim=c(low, top), col=colours, border=NA, main=node, ylab="index")
    abline(h=0, col="grey40")
    shown <- is.finite(values) & is.finite(conf) & conf > 0
    if (any(shown)) arrows(centres[shown], (values - conf)[shown], centres[shown], (values + conf)[shown], angle=90, code=3, length=0.03)
    if (node == nodes[1]) legend("topright", legend=c("S1", "ST"), fill=colours, border=NA, bty="n", horiz=TRUE)
  }
  mtext("First-order S1 and total ST of each node's steady state, with 95 % bootstrap intervals", outer=TRUE, cex=1.1)
  dev.off()
}
bars("../RESULTS/GlobalSensitivity_bars.png")
)R";
}

std::string sampled_left_out_line(const GlobalSummary& summary) {
  // Both counts are base points, not lines of the steady-state table, which has several for each
  // point.
  if (summary.left_out == 0) return "";
  return "  -> " + std::to_string(summary.left_out) + " of " + std::to_string(summary.conditions) +
         " sampled points left out of the indices of at least one factor (no steady state at "
         "A, B or AB_i): the conditions column says how many points each index used";
}
