/*
 * Draws the plots of a Landscape by handing it to R as four tab-separated tables and a script
 * written for this run. start_landscape_plots writes them into module_REPORT and starts R without
 * waiting; finish_landscape_plots takes the process it returned and gives R's exit status. The
 * script runs inside module_REPORT, so it reads its tables by bare name and reaches the plots'
 * directory through "../". The functions that name a plot and tell whether it is drawn are shared
 * with the code that writes the page, so that both speak of the same files.
 */
#include "report/landscape_plots.h"

#include <sys/wait.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "network/expand.h"
#include "network/format.h"
#include "runner/r_session.h"
#include "runner/shell.h"

// A column name ties several places together: it is the header in map_table, the test in
// map_is_drawn, the argument of share_map and part of the plot's file name. The order counts as
// well, since the page pairs these entries with its counters by index.
const MapKind kMapKinds[3] = {
    {"several_states", "Conditions with two or more stable steady states"},
    {"oscillating", "Conditions that oscillate"},
    {"without", "Conditions without a steady state"}};
// Relative to the run's directory, as the page needs it; plot_calls puts "../" before it for R.
const char kPeriodsPlot[] = "RESULTS/Periods.png";
const char kLandscapeScript[] = "module_REPORT/runfile_page_plots.r";

namespace {

// A node's name of up to this many characters names its response plot; a longer one, its index.
const std::size_t kLongestNameInFileName = 100;

// Up to this many levels along an axis a map's cells are of a size to write their share in.
const std::size_t kMostLevelsWithValues = 20;

// runfile_page_plots.r, run by R in module_REPORT. @plots@ stands for the calls that draw this
// run's plots; the names of the nodes and parameters are in the tables, which hold a name of any
// length, and not in the calls. A map's cells have the size of the heatmaps' (36 × 24 pixels, the
// share written in each) up to 20 levels along each axis and shrink beyond, so that a map of any
// number of levels is at most 720 × 480 pixels besides its margins; the page scrolls it within its
// box on a narrow screen. The response plots and the histogram are of a size the page may narrow:
// their lines stay readable.
const char kScriptTemplate[] = R"R(#!/usr/bin/env Rscript
##  The page's plots of where in the parameter space things happen
label <- function(names) ifelse(nchar(names) > 24, paste0(substr(names, 1, 21), "..."), names)
value_labels <- function(values) formatC(values, digits=3, format="g")
# At most ten labelled levels along an axis of `n`.
ticks <- function(n) unique(round(seq(1, n, length.out=min(n, 10))))
colours <- hcl.colors(100, "YlGnBu", rev=TRUE)
cells <- read.delim("map.tsv")
# The names of the map's axes, "" for a map of one parameter.
axes <- read.delim("axes.tsv", colClasses="character", na.strings=character(0))
share_map <- function(column, file, title, with_values) {
  x_name <- axes$name[1]
  y_name <- if (nrow(axes) > 1) axes$name[2] else ""
  nx <- max(cells$x_level) + 1
  ny <- max(cells$y_level) + 1
  share <- ifelse(cells$conditions > 0, cells[[column]] / cells$conditions, NA)
  z <- matrix(NA_real_, nrow=nx, ncol=ny)
  z[cbind(cells$x_level + 1, cells$y_level + 1)] <- share
  x_values <- tapply(cells$x, cells$x_level, `[`, 1)
  y_values <- tapply(cells$y, cells$y_level, `[`, 1)
  cell_width <- if (nx <= @most_levels@) 36 else 720 / nx
  cell_height <- if (ny <= @most_levels@) 24 else 480 / ny
  left <- if (y_name == "") 30 else 100
  # The title over the map and its colour bar.
  width <- max(400, left + 20 + nx * cell_width + 120)
  height <- max(260, 140 + ny * cell_height)
  png(filename=file, width=width, height=height, pointsize=12)
  layout(matrix(1:2, nrow=1), widths=c(width - 120, 120))
  par(oma=c(0, 0, 2, 0), mai=c(1.3, left / 72, 0.5, 0.2))
  image(x=0:nx + 0.5, y=0:ny + 0.5, z=z, zlim=c(0, 1), col=colours, axes=FALSE, xlab="", ylab="")
  at <- ticks(nx)
  axis(1, at=at, labels=value_labels(x_values[at]), las=2, tick=FALSE)
  title(xlab=label(x_name), line=4.5)
  if (y_name != "") {
    at <- ticks(ny)
    axis(2, at=at, labels=value_labels(y_values[at]), las=1, tick=FALSE)
    title(ylab=label(y_name), line=5.5)
  }
  box()
  mtext(title, side=3, outer=TRUE, line=0.5, font=2)
  if (with_values && nx <= @most_levels@ && ny <= @most_levels@) {
    shown <- !is.na(z)
    text(x=row(z)[shown], y=col(z)[shown], labels=sprintf("%.0f", 100 * z[shown]), col=ifelse(z[shown] > 0.6, "white", "black"), cex=0.85)
  }
  par(mai=c(1.3, 0.15, 0.5, 0.75))
  image(x=c(0, 1), y=seq(0, 1, length.out=101), z=matrix(seq(0.005, 0.995, length.out=100), nrow=1), zlim=c(0, 1), col=colours, axes=FALSE, xlab="", ylab="")
  axis(4, at=seq(0, 1, 0.2), labels=paste0(seq(0, 100, 20), " %"), las=1)
  box()
  title(main="share of\nconditions", cex.main=0.9, font.main=1)
  dev.off()
}
responses <- read.delim("responses.tsv", colClasses=c(node="character", parameter="character"))
response_plot <- function(index, file) {
  r <- responses[responses$index == index & responses$conditions > 0, ]
  node <- r$node[1]
  png(filename=file, width=480, height=380, pointsize=14)
  par(mar=c(4, 4.5, 3.5, 0.8))
  low <- min(r$low)
  high <- max(r$high)
  log_y <- low > 0 && high / low > 100
  plot(r$value, r$median, log=if (log_y) "xy" else "x", type="n", ylim=c(low, high), xlab=paste(label(r$parameter[1]), "(log scale)"), ylab=paste("steady state of", label(node)), main=paste("Steady state of", label(node), "against", label(r$parameter[1])), cex.main=1)
  mtext("line: median; band: range over the other parameters", side=3, line=0.3, cex=0.8)
  polygon(c(r$value, rev(r$value)), c(r$low, rev(r$high)), col="#c6dbef", border="#6baed6")
  lines(r$value, r$median, lwd=2, col="#08519c")
  points(r$value, r$median, pch=19, col="#08519c")
  dev.off()
}
periods_plot <- function(file) {
  p <- read.delim("periods.tsv")$period
  png(filename=file, width=480, height=380, pointsize=14)
  par(mar=c(4, 4.5, 3.5, 0.8))
  title <- paste("Periods of", length(p), "oscillating conditions")
  # Sturges' few bins for a few periods; for many, bins as wide as their spread allows.
  bins <- if (length(p) > 200) "FD" else "Sturges"
  if (length(p) > 1 && max(p) / min(p) > 10) {
    h <- hist(log10(p), breaks=bins, plot=FALSE)
    plot(h, main=title, xlab="period, in the model's time unit (log scale)", ylab="conditions", xaxt="n", col="#c6dbef", cex.main=1)
    at <- pretty(h$breaks)
    axis(1, at=at, labels=formatC(10^at, digits=3, format="g"))
  } else {
    hist(p, breaks=bins, main=title, xlab="period, in the model's time unit", ylab="conditions", col="#c6dbef", cex.main=1)
  }
  dev.off()
}
@plots@
)R";

// Nine significant digits keep levels apart that six would merge, such as 1.0000001 and 1.0000002.
std::string number(double value) { return format_significant(value, 9); }

// One row per cell, with levels counted from 0; the script adds 1 to them for R's matrix indices.
std::string map_table(const StateMap& map) {
  std::string text = "x_level\ty_level\tx\ty\tconditions\tseveral_states\toscillating\twithout\n";
  // Zero only without axes; read_landscape then leaves no cells, so the division by nx below is
  // not reached.
  const std::size_t nx = map.axes.empty() ? 0 : map.axes[0].values.size();
  for (std::size_t cell = 0; cell < map.conditions.size(); ++cell) {
    // Undoes cell = x + y * nx: cell 29 with nine x levels is x = 2 and y = 3.
    const std::size_t x = cell % nx, y = cell / nx;
    // A map of one parameter has the constant 1 for y, which the script does not label.
    text += std::to_string(x) + "\t" + std::to_string(y) + "\t" + number(map.axes[0].values[x]) +
            "\t" + (map.axes.size() > 1 ? number(map.axes[1].values[y]) : "1") + "\t" +
            std::to_string(map.conditions[cell]) + "\t" + std::to_string(map.several_states[cell]) +
            "\t" + std::to_string(map.oscillating[cell]) + "\t" +
            std::to_string(map.without[cell]) + "\n";
  }
  return text;
}

// The number of rows tells the script whether there is a second axis: with one row it takes the y
// name as empty and leaves out that axis's ticks and title.
std::string axes_table(const StateMap& map) {
  std::string text = "axis\tname\n";
  for (std::size_t a = 0; a < map.axes.size(); ++a)
    text += std::string(a == 0 ? "x" : "y") + "\t" + map.axes[a].name + "\n";
  return text;
}

// The index counts from 1 and is the number that response_plot gets in the script to select its
// rows. Levels without a steady state are written too, with 0 conditions; the script filters them
// out before drawing.
std::string responses_table(const std::vector<Response>& responses) {
  std::string text = "index\tnode\tparameter\tvalue\tconditions\tmedian\tlow\thigh\n";
  for (std::size_t n = 0; n < responses.size(); ++n) {
    const Response& r = responses[n];
    for (std::size_t level = 0; level < r.axis.values.size(); ++level)
      text += std::to_string(n + 1) + "\t" + r.node + "\t" + r.axis.name + "\t" +
              number(r.axis.values[level]) + "\t" + std::to_string(r.conditions[level]) + "\t" +
              number(r.median[level]) + "\t" + number(r.low[level]) + "\t" + number(r.high[level]) +
              "\n";
  }
  return text;
}

// With no period the table is its header alone, and plot_calls makes no call that would read it.
std::string periods_table(const std::vector<double>& periods) {
  std::string text = "period\n";
  for (double p : periods) text += number(p) + "\n";
  return text;
}

// The calls that draw this run's plots, one a line.
std::string plot_calls(const Landscape& land) {
  std::vector<std::string> calls;
  const StateMap& map = land.map;
  // A call looks like share_map("oscillating", "../RESULTS/Map_oscillating.png", "Conditions that
  // oscillate", TRUE). Column, path and title stand unescaped in R string literals, so the texts
  // of kMapKinds must hold no quote or backslash.
  for (const MapKind& kind : kMapKinds)
    if (map_is_drawn(map, kind))
      calls.push_back("share_map(\"" + std::string(kind.column) + "\", \"../" + map_plot(kind) +
                      "\", \"" + kind.title + "\", TRUE)");
  // Two indices meet here: R selects rows by n + 1, while the file name takes n. For n = 4 and a
  // name too long for a file, the call is response_plot(5, "../RESULTS/Response_N4.png").
  for (std::size_t n = 0; n < land.responses.size(); ++n)
    if (response_is_drawn(land.responses[n]))
      calls.push_back("response_plot(" + std::to_string(n + 1) + ", \"../" +
                      response_plot(n, land.responses[n].node) + "\")");
  if (!land.periods.empty())
    calls.push_back(std::string("periods_plot(\"../") + kPeriodsPlot + "\")");
  return join(calls);
}

bool write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes the buffer, so a write that fails only then, as on a full disk, still shows in
  // the state tested next.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

std::string map_plot(const MapKind& kind) {
  return std::string("RESULTS/Map_") + kind.column + ".png";
}

// size() counts bytes: a name of 60 two-byte characters is 120 long and goes by its index. The
// longest name kept gives a file name of 9 + 100 + 4 = 113 bytes. Callers must pass the same index
// and node when drawing and when looking for the plot.
std::string response_plot(std::size_t index, const std::string& node) {
  // A file name holds at most 255 bytes.
  return "RESULTS/Response_" +
         (node.size() <= kLongestNameInFileName ? node : "N" + std::to_string(index)) + ".png";
}

// Decides both whether R gets a call and whether the page shows a figure; a rule changed here
// changes the two together.
bool map_is_drawn(const StateMap& map, const MapKind& kind) {
  if (map.axes.empty()) return false;
  const std::string column = kind.column;
  if (column == "several_states" && !map.states_known) return false;
  // A column other than the first two falls through to the counts without a steady state.
  const std::vector<long long>& counts = column == "several_states" ? map.several_states
                                         : column == "oscillating"  ? map.oscillating
                                                                    : map.without;
  bool any = false;
  for (long long count : counts) any = any || count > 0;
  // The comparison is cell by cell. Counts of 3, 0 for both kinds would give the same picture
  // twice, so this map is left out; 4, 0 against 3, 0 is drawn, and so is any non-zero map when
  // nothing oscillates.
  if (column == "without") return any && map.without != map.oscillating;
  return any;
}

// One level is enough, since the script drops the empty ones and draws the rest.
bool response_is_drawn(const Response& response) {
  for (long long count : response.conditions)
    if (count > 0) return true;
  return false;
}

std::string runfile_page_plots_text(const Landscape& land) {
  // Fills the two placeholders of the template: the limit of levels, as 20, and the calls, which
  // come last because they use the functions and tables set up above them.
  return expand(kScriptTemplate, {{"most_levels", std::to_string(kMostLevelsWithValues)},
                                  {"plots", plot_calls(land)}});
}

int start_landscape_plots(const Landscape& land) {
  // The script and tables of an earlier run in this directory are not this run's.
  run_command("rm -rf module_REPORT");
  // Asked before the directory is made, so a run with nothing to draw leaves no module_REPORT
  // behind.
  const std::string calls = plot_calls(land);
  if (calls.empty()) return -1;
  run_command("mkdir -p module_REPORT");
  // The chain stops at the first failed write, and R is started only when it is complete. A
  // directory that could not be made shows up here as well, since the first table then cannot be
  // opened.
  const bool written = write_text("module_REPORT/map.tsv", map_table(land.map)) &&
                       write_text("module_REPORT/axes.tsv", axes_table(land.map)) &&
                       write_text("module_REPORT/responses.tsv", responses_table(land.responses)) &&
                       write_text("module_REPORT/periods.tsv", periods_table(land.periods)) &&
                       write_text(kLandscapeScript, runfile_page_plots_text(land));
  // A full disk: the page says which plots are missing.
  if (!written) return -1;
  // The braces make the whole R command depend on cd: if the directory cannot be entered, nothing
  // runs in the wrong place. R CMD BATCH leaves its transcript there as runfile_page_plots.r.Rout,
  // the file the page's notes point to.
  return start_command(
      std::string("cd module_REPORT && { ") +
      with_own_temporary_directory("tmp_R",
                                   std::string(kRStartSettings) +
                                       " R CMD BATCH --no-save --no-restore runfile_page_plots.r") +
      "; }");
}

int finish_landscape_plots(int process) {
  // A negative process means that R was not started; 0 keeps the page from reporting a failure of
  // R.
  if (process < 0) return 0;
  const int status = finish_command(process);
  // A process ended by a signal has no exit status, so it gets 128 plus the signal's number, as in
  // a shell: signal 9 gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
