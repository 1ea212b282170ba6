/*
 * Turns the steady-state and effect tables into tables of global sensitivity indices, has R draw
 * them as heatmaps and reports the outcome. One GlobalSummary carries the state: the compute step
 * fills it, the plot functions start R and store its exit status in it, and the report reads it,
 * so they must run in that order. A shortfall set on the way stops the plotting and becomes the
 * reported reason. A sampled design is computed elsewhere but shares the plotting and the report.
 * Paths are relative to the directory that holds RESULTS and module_SENS.
 */
#include "sensitivity/global_run.h"

#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "design/design.h"
#include "network/columns.h"
#include "network/expand.h"
#include "network/format.h"
#include "network/tables.h"
#include "runner/cores.h"
#include "runner/png_file.h"
#include "runner/r_session.h"
#include "runner/shell.h"
#include "sensitivity/global_effects.h"
#include "sensitivity/global_grid.h"
#include "sensitivity/global_indices.h"
#include "sensitivity/global_lines.h"
#include "sensitivity/sampled_run.h"

namespace {

const char kTable[] = "RESULTS/GlobalSensitivity.dat";
const char kPairsTable[] = "RESULTS/GlobalSensitivity_pairs.dat";
// The R script below spells out the same two files relative to module_SENS. If the names drift
// apart, the report calls a plot missing that R did write.
const char* const kPlots[] = {"RESULTS/GlobalSensitivity_ST.png",
                              "RESULTS/GlobalSensitivity_S1.png"};
const char kScript[] = "module_SENS/runfile_GlobalSensitivity.r";

// Up to this many nodes and parameters a heatmap writes every cell's value.
const std::size_t kMostCellsWithValues = 20;

// runfile_GlobalSensitivity.r, run by R in module_SENS. @with_values@ is TRUE or FALSE. The
// colour scale goes from 0 to 1 whatever the values; a cell's value is written dark on the
// light colours and light on the dark ones. The margins follow the longest names, the image
// the number of cells: each cell at least 40 × 24 pixels, which the page shows as they are.
const char kHeatmapTemplate[] = R"R(#!/usr/bin/env Rscript
##  Heatmaps of the global sensitivity indices: every node by every varied parameter
table <- read.delim("../RESULTS/GlobalSensitivity.dat", colClasses="character", na.strings=character(0), check.names=FALSE)
nodes <- unique(table$node)
parameters <- unique(table$parameter)
# A name too long for a margin is shortened on the plot.
label <- function(names) ifelse(nchar(names) > 24, paste0(substr(names, 1, 21), "..."), names)
with_values <- @with_values@
colours <- hcl.colors(100, "YlOrRd", rev=TRUE)
# The names' widths on a device like the plots' own.
png(filename=tempfile(fileext=".png"), width=480, height=480, pointsize=12)
bottom <- max(strwidth(label(parameters), units="inches")) + 0.5
left <- max(strwidth(label(nodes), units="inches")) + 0.4
invisible(dev.off())
heatmap <- function(column, file, title, bar_title) {
  values <- matrix(as.numeric(table[[column]]), nrow=length(nodes), ncol=length(parameters), byrow=TRUE)
  shown <- pmin(pmax(values, 0), 1)
  # Cells of at least 40 x 24 pixels besides the margins and the colour bar (72 pixels an inch).
  width <- max(480, ceiling((left + 0.1) * 72) + 40 * length(parameters) + 120)
  height <- max(480, ceiling((bottom + 0.7) * 72) + 24 * length(nodes))
  png(filename=file, width=width, height=height, pointsize=12)
  layout(matrix(1:2, nrow=1), widths=c(width - 120, 120))
  par(mai=c(bottom, left, 0.7, 0.1))
  # Rows from the top in the table's order.
  rows <- rev(seq_along(nodes))
  image(x=c(0, seq_along(parameters)) + 0.5, y=c(0, seq_along(nodes)) + 0.5, z=t(shown[rows, , drop=FALSE]), zlim=c(0, 1), col=colours, axes=FALSE, xlab="", ylab="")
  # A cell without a value (no condition had a steady state) is hatched grey, not coloured.
  unmeasured <- which(is.na(t(values[rows, , drop=FALSE])), arr.ind=TRUE)
  if (length(unmeasured) > 0) {
    rect(unmeasured[, 1] - 0.5, unmeasured[, 2] - 0.5, unmeasured[, 1] + 0.5, unmeasured[, 2] + 0.5, col="grey85", border=NA)
    rect(unmeasured[, 1] - 0.5, unmeasured[, 2] - 0.5, unmeasured[, 1] + 0.5, unmeasured[, 2] + 0.5, col="grey45", border=NA, density=12)
  }
  axis(1, at=seq_along(parameters), labels=label(parameters), las=2, tick=FALSE)
  axis(2, at=seq_along(nodes), labels=label(nodes[rows]), las=1, tick=FALSE)
  box()
  title(main=title)
  if (with_values) {
    cells <- t(values[rows, , drop=FALSE])
    text(x=rep(seq_along(parameters), times=length(nodes)), y=rep(seq_along(nodes), each=length(parameters)), labels=ifelse(is.na(cells), "nan", sprintf("%.2f", cells)), col=ifelse(!is.na(cells) & t(shown[rows, , drop=FALSE]) > 0.6, "white", "black"))
  }
  par(mai=c(bottom, 0.15, 0.7, 0.6))
  image(x=c(0, 1), y=seq(0, 1, length.out=101), z=matrix(seq(0.005, 0.995, length.out=100), nrow=1), zlim=c(0, 1), col=colours, axes=FALSE, xlab="", ylab="")
  axis(4, at=seq(0, 1, 0.2), las=1)
  box()
  title(main=bar_title, cex.main=0.9, font.main=1)
  dev.off()
}
heatmap("ST", "../RESULTS/GlobalSensitivity_ST.png", "Total index ST of each node's steady state", "ST: share of\nthe variance")
heatmap("S1", "../RESULTS/GlobalSensitivity_S1.png", "First-order index S1 of each node's steady state", "S1: share of\nthe variance")
)R";

// The number of threads for the nodes: the run's threads, no more than the nodes.
unsigned worker_count(std::size_t nodes) {
  // With 8 threads and 3 nodes this is 3; a further thread would find no node to work on.
  return static_cast<unsigned>(std::min<std::size_t>(nodes, run_threads()));
}

// The indices of every node; each node's values are its own working space.
std::vector<NodeIndices> all_node_indices(Grid& grid, const GridCounts& counts) {
  const std::size_t cells = grid.shape.cells();
  // Sized before the threads start, so each one writes to the slots of its own nodes and no lock
  // is needed.
  std::vector<NodeIndices> indices(grid.nodes);
  // The shared counter hands each node to exactly one thread, and a thread that finishes early
  // simply takes the next. This matters because node_indices() overwrites the node's cells.
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t node; (node = next++) < grid.nodes;)
      indices[node] = node_indices(grid.shape, counts, grid.values.data() + node * cells);
  };
  std::vector<std::thread> workers;
  // Starts at 1 because the calling thread works too: a count of 3 makes two extra threads. With a
  // count of 1 all the work is done in the call below.
  for (unsigned w = 1; w < worker_count(grid.nodes); ++w) workers.emplace_back(work);
  work();
  // The threads use this function's local variables by reference, so all must have ended before it
  // returns.
  for (std::thread& worker : workers) worker.join();
  return indices;
}

std::string number(double value) { return format_significant(value, 9); }

// One row per node and parameter, nodes in the outer loop. The R script fills its matrix row by
// row from this order without looking at the names again, so swapping the loops would put values
// in the wrong cells.
std::string table_text(const std::vector<GridAxis>& axes, const std::vector<NodeIndices>& indices,
                       const Effects& effects, std::size_t conditions) {
  // The R script picks the columns node, parameter, S1 and ST by these names, so a renamed one
  // must change there as well.
  std::string text = "node\tparameter\tconditions\tS1\tST\tS1_ln\tST_ln\tmu_star\tmu\tsigma\n";
  for (std::size_t node = 0; node < indices.size(); ++node) {
    const NodeIndices& of = indices[node];
    for (std::size_t k = 0; k < axes.size(); ++k) {
      // The effects are stored by axis first and node second, the other way round from the
      // indices.
      const EffectStatistics& e = effects[k][node];
      text += NODE_NAME[node] + "\t" + axes[k].name + "\t" + std::to_string(conditions);
      for (double value :
           {of.y.S1[k], of.y.ST[k], of.ln.S1[k], of.ln.ST[k], e.mu_star, e.mu, e.sigma})
        text += "\t" + number(value);
      text += "\n";
    }
  }
  return text;
}

std::string pairs_text(const std::vector<GridAxis>& axes, const std::vector<NodeIndices>& indices) {
  std::string text = "node\tparameter_1\tparameter_2\tS2\tS2_ln\n";
  // S2 holds its entries in the order of axis_pairs(), so the same position p names the pair and
  // finds its value. Three axes give three rows per node.
  const auto pairs = axis_pairs(axes.size());
  for (std::size_t node = 0; node < indices.size(); ++node)
    for (std::size_t p = 0; p < pairs.size(); ++p)
      text += NODE_NAME[node] + "\t" + axes[pairs[p].first].name + "\t" +
              axes[pairs[p].second].name + "\t" + number(indices[node].y.S2[p]) + "\t" +
              number(indices[node].ln.S2[p]) + "\n";
  return text;
}

}  // namespace

// Fills in the template's one placeholder. Both counts must be within the limit: 20 by 20 still
// gets its values written, 21 by 5 does not.
std::string runfile_GlobalSensitivity_text(std::size_t nodes, std::size_t parameters) {
  const bool with_values = nodes <= kMostCellsWithValues && parameters <= kMostCellsWithValues;
  return expand(kHeatmapTemplate, {{"with_values", with_values ? "TRUE" : "FALSE"}});
}

GlobalSummary compute_global_sensitivity() {
  GlobalSummary summary;
  const std::vector<GridAxis> axes = varied_axes();
  summary.varied = !axes.empty();
  std::cout << "  executing global sensitivity step " << std::endl;
  // The sampled step returns a summary of its own, so what was set in this one is dropped. It
  // comes before the check for varied parameters, which therefore does not apply to it.
  if (SCREEN_DESIGN.sampled) return compute_sampled_sensitivity();
  // Without an axis there is no grid to read. The shortfall stays empty, so the report calls the
  // step skipped and not failed.
  if (!summary.varied) return summary;
  Grid grid;
  summary.shortfall =
      read_grid("RESULTS/SteadyState.dat", axes, parameter_count(), NODE_NAME.size(), &grid);
  if (!summary.shortfall.empty()) return summary;
  std::vector<std::size_t> columns;
  // The effects are read for these columns in the order of the axes, so that effects[k] in the
  // table belongs to axes[k].
  for (const GridAxis& axis : axes) columns.push_back(axis.column);
  Effects effects;
  summary.shortfall = read_effects("RESULTS/Sensitivity.dat", columns, NODE_NAME.size(), &effects);
  if (!summary.shortfall.empty()) return summary;

  // Must come before the indices are computed, as that overwrites the grid's values. The pointer
  // is to the first node's cells; the counts are the same for the other nodes.
  const GridCounts counts = count_conditions(grid.shape, grid.values.data());
  summary.conditions = grid.shape.cells();
  // Cells without a finite value: a grid of 12 cells with 9 steady states leaves out 3. The table
  // gets the 9, while the summary keeps the 12 for the report.
  summary.left_out = summary.conditions - counts.conditions;
  const std::vector<NodeIndices> indices = all_node_indices(grid, counts);
  summary.shortfall =
      write_global_table(kTable, table_text(axes, indices, effects, counts.conditions));
  // A single axis has no pairs, so no pairs table is written for it. A failure of the first table
  // also skips the second, which keeps the first reason.
  if (summary.shortfall.empty() && axes.size() >= 2)
    summary.shortfall = write_global_table(kPairsTable, pairs_text(axes, indices));
  return summary;
}

// Starts R and waits for it in one go. A caller with other work to do in the meantime can call the
// two halves itself.
void plot_global_sensitivity(GlobalSummary& summary) {
  start_global_plots(summary);
  finish_global_plots(summary);
}

void start_global_plots(GlobalSummary& summary) {
  // Without complete tables there is nothing to draw, and R is not started.
  if (!summary.varied || !summary.shortfall.empty()) return;
  std::ofstream script(kScript, std::ios::trunc);
  script << runfile_GlobalSensitivity_text(NODE_NAME.size(), varied_parameter_indexes().size())
         << (SCREEN_DESIGN.sampled ? sampled_bars_script() : "");
  // The script must be on disk in full before R opens it, so it is closed before the command
  // starts.
  script.close();
  // If the change of directory fails, nothing inside the braces runs. They hold the whole R
  // command together as one group after the &&.
  summary.plotting = start_command(
      std::string("cd module_SENS && { ") +
      with_own_temporary_directory(
          "tmp_R", std::string(kRStartSettings) +
                       " R CMD BATCH --no-save --no-restore runfile_GlobalSensitivity.r") +
      "; }");
  // 127 is the status a shell gives for a command it cannot find, so the report treats this like
  // any other failed run of R.
  if (summary.plotting < 0) summary.r_status = 127;  // no shell to run R in
}

void finish_global_plots(GlobalSummary& summary) {
  // Nothing was started or it has already been collected, so there is no process to wait for.
  if (summary.plotting < 0) return;
  const int status = finish_command(summary.plotting);
  // Marks the process as collected; a second call then returns at once instead of waiting for it
  // again.
  summary.plotting = -1;
  // A normal end gives R's own status. A signal gives 128 plus its number, as shells do: a process
  // killed by signal 9 reads as 137.
  summary.r_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool report_global_sensitivity(const GlobalSummary& summary) {
  if (!summary.varied)
    std::cout << "  -> global indices skipped: no parameter is varied" << std::endl;
  // Works on a copy, since the summary is const and the plots' problems are added here. R's
  // outcome is looked at only if the tables themselves are complete.
  std::string shortfall = summary.shortfall;
  if (shortfall.empty() && summary.varied) {
    std::string missing;
    std::vector<const char*> plots(std::begin(kPlots), std::end(kPlots));
    if (SCREEN_DESIGN.sampled) plots.push_back(kSampledBarsPlot);
    for (const char* plot : plots)
      if (!is_whole_png(plot)) missing += std::string(missing.empty() ? "" : " and ") + plot;
    // A plot that R began before it stopped may be there in part.
    if (summary.r_status != 0)
      shortfall = "R ended with status " + std::to_string(summary.r_status);
    // Joins both findings into one sentence, such as "R ended with status 1 and did not write
    // RESULTS/GlobalSensitivity_S1.png". If R ended with 0 but a plot is missing, the sentence
    // starts with "R did not write".
    if (!missing.empty())
      shortfall += (shortfall.empty() ? "R did not write " : " and did not write ") + missing;
    if (!shortfall.empty()) shortfall += std::string(" (see ") + kScript + ".Rout)";
  }
  std::cout << (shortfall.empty() ? "  -> done" : "  -> incomplete: " + shortfall) << std::endl;
  // The order of the branches matters: when all conditions are left out, left_out is also above 0,
  // so that case is tested before the one that calls the indices approximate. With 12 of 12 left
  // out the message says nan, with 3 of 12 approximate.
  if (shortfall.empty() && SCREEN_DESIGN.sampled && summary.left_out > 0)
    std::cout << sampled_left_out_line(summary) << std::endl;
  else if (shortfall.empty() && summary.varied && summary.left_out == summary.conditions)
    std::cout << "  -> no condition of the " << summary.conditions
              << " has a steady state: every global index is nan, nothing was measured"
              << std::endl;
  else if (shortfall.empty() && summary.left_out > 0)
    std::cout << "  -> " << summary.left_out << " of " << summary.conditions
              << " conditions left out of the global indices (no steady state): the grid is "
                 "no longer balanced, the indices are approximate"
              << std::endl;
  std::cout << std::endl;
  // True also when the step was skipped because no parameter is varied, and when conditions were
  // left out; neither counts as a failure.
  return shortfall.empty();
}
