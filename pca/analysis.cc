#include "pca/analysis.h"

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "network/expand.h"
#include "network/tables.h"
#include "pca/extract.h"
#include "pca/pca_check.h"
#include "pca/streamed_table.h"
#include "runner/r_session.h"
#include "runner/shell.h"

namespace {

// Up to this many rows the scores plot and the biplot name every row. Beyond, the names pile
// up into a black area that shows nothing and costs most of R's time, so the rows are points.
const std::size_t kMostRowsNamed = 1000;

// runfile_PCA.r. @loadings_on_first_component@ and @dendrogram_plot@ stand for the lines that
// depend on the network, @scores_plot@ and @biplot@ for the lines that depend on the table's size;
// @read_data@ for the read, which depends on the table's size too, and so do @row_count@,
// @column_count@, @pca@ and @histogram_note@; @table@ for the table's name.
// The script reads PCA.dat and writes its five plots in the directory R runs in. A plot the data
// cannot give (a PCA of one row, a second component of one node) is not drawn: its line in
// skipped_plots says why. The table is let go once the PCA has its scores, before the plots'
// copies of them: of 3 x 10^7 rows each copy is 720 MB.
const char kScriptTemplate[] = R"R(#!/usr/bin/env Rscript
##  Read in the data and perform PCA
@read_data@
##  Each plot is drawn into its PNG, or when `why` says why it cannot be, noted as skipped
plot_png <- function (filename, why, width, draw) {
  if (why != "") {
    cat (filename, " skipped: ", why, "\n", sep="", file="skipped_plots", append=TRUE)
    return (invisible (NULL))
  }
  png (filename=filename, width=width, height=width, pointsize=12)
  draw
  dev.off ()
}
rows_why <- ""
if (@row_count@ < 2) rows_why <- paste ("a PCA needs two rows or more: the @table@ table has", c("none", "one")[@row_count@ + 1])
two_why <- rows_why
if (two_why == "" && @column_count@ < 2) two_why <- "a PCA of one node has one component"
tree_why <- rows_why
if (tree_why == "" && @column_count@ < 2) tree_why <- "a clustering of one node has no branches"
if (rows_why == "") {
  @pca@
}
biplot_why <- two_why
if (biplot_why == "" && data.prc$sdev[2] == 0) biplot_why <- "the rows of the @table@ table vary along one direction or none"
plot_png ("histogram.png", rows_why, 480, {
  plot(data.prc)
  @histogram_note@
})
plot_png ("scores.png", two_why, 480, {
  @scores_plot@
  lines(c(-5,5),c(0,0),lty=2)
  lines(c(0,0),c(-4,3),lty=2)
})
plot_png ("biplot.png", biplot_why, 480, {
  @biplot@
})
plot_png ("loadings.png", two_why, 580, {
  par(mar=c(10.0, 10.0, 10.0, 10.0), xpd=TRUE)
  plot (loadings[,1], loadings[,2], xlab="PC 1", ylab="PC 2", xlim=c(-1,1), ylim=c(-1,1), pch=c(1:25), cex=3, legend = row.names (loadings))
  legend("topright", inset=c(-0.4,0), c(row.names (loadings)),pch=c(1:25))
})
plot_png ("loadings-hc.png", tree_why, 480, {
  @loadings_on_first_component@
  loadings_dist <- dist (loadings2)
  hclust_loadings <- hclust (loadings_dist)
  @dendrogram_plot@
})
)R";

// The read of a large PCA.dat and the choice of the points to draw, ahead of the script. The
// rows are drawn without their names, so the names are not read: R keeps no millions of strings,
// and the PCA works on a bare matrix. The table is read in @parts@ parts at once, each a run of
// whole lines that a forked R parses with the same scan that read.table calls; the names of the
// columns come from read.table itself. one_per_pixel picks the points a plot draws: a "." is a
// square of one pixel that R fills without antialiasing, so of all points inside one pixel
// (clear of its edges) any one blackens what they all blacken. The frame is that of all the
// points: their extremes are kept, and the frame they are placed in is drawn by the same call on
// a device of the same size. What the read leaves (the parts, twice the table) is collected
// before the PCA copies the table.
const char kLargeTableTemplate[] =
    R"R(##  The rows without their names, read in parts at once: each part whole lines
read_in_parts <- function (file, columns, parts) {
  names <- names (read.table (file=file, sep="", header=TRUE, row.names=NULL, colClasses=c("NULL", rep("numeric", columns)), comment.char="", nrows=1))
  size <- file.size (file)
  con <- file (file, "rb")
  line_start <- function (at) {
    seek (con, at)
    repeat {
      bytes <- readBin (con, "raw", n=65536)
      if (length (bytes) == 0) return (size)
      end <- which (bytes == as.raw (10L))
      if (length (end) > 0) return (at + end[1])
      at <- at + length (bytes)
    }
  }
  starts <- line_start (0)
  for (i in seq_len (parts - 1)) starts <- c(starts, line_start (max (starts[i], floor (size * i / parts))))
  close (con)
  ends <- c(starts[-1], size)
  read_part <- function (i) {
    con <- file (file, "rb")
    seek (con, starts[i])
    bytes <- readBin (con, "raw", n=ends[i] - starts[i])
    close (con)
    text <- rawConnection (bytes)
    on.exit (close (text))
    scan (text, what=c(list(NULL), rep(list(0), columns)), quiet=TRUE, comment.char="")[-1]
  }
  got <- parallel::mclapply (seq_len (parts), read_part, mc.cores=parts)
  for (part in got) if (inherits (part, "try-error")) stop (part)
  as.data.frame (lapply (seq_len (columns), function (j) unlist (lapply (got, `[[`, j))), col.names=names)
}
data <- read_in_parts ("PCA.dat", @columns@, @parts@)
invisible (gc ())
##  Of the points inside one pixel one, drawn as a one-pixel square without antialiasing, makes the same pixel
one_per_pixel <- function (x, y, width, frame) {
  png (filename=tempfile (fileext=".png"), width=width, height=width, pointsize=12)
  frame ()
  dx <- grconvertX (x, "user", "device")
  dy <- grconvertY (y, "user", "device")
  dev.off ()
  fx <- dx - floor (dx)
  fy <- dy - floor (dy)
  inside <- !is.na (fx) & !is.na (fy) & fx > 0.01 & fx < 0.99 & fy > 0.01 & fy < 0.99
  keep <- !inside
  keep[inside] <- !duplicated (floor (dx[inside]) * 1e6 + floor (dy[inside]))
  keep[c(which.min (x), which.max (x), which.min (y), which.max (y))] <- TRUE
  keep
})R";

// The read of a table too large to be held: its rows come from the result table through a
// pipe, a block at a time, as binary numbers, four times. The first pass sums the rows and
// their cross-products, less a near centre (the first block's means) so that a large mean costs
// no digits; the covariance matrix they give is that of prcomp, its eigenvectors prcomp's
// rotation up to each one's sign, chosen here so that a component's largest loading is
// positive. The second pass finds the extremes of the scores on the first two components, which
// make the frames of the scores plot and of the biplot. The scores plot and the biplot each
// take one more pass and draw, a block at a time, of the points inside one pixel one, as
// one_per_pixel does, and the extremes: the same pixels as of the table held whole. R holds a
// block and the pixels drawn, not the table nor the points.
const char kStreamedTableTemplate[] =
    R"R(##  The rows streamed from the result table, a block at a time: R never holds the table
node_names <- make.names (c(@names@), unique=TRUE)
columns <- @columns@
each_block <- function (use) {
  con <- pipe (@rows_command@, "rb")
  done <- 0
  repeat {
    values <- readBin (con, "double", n=columns * 262144)
    if (length (values) == 0) break
    if (length (values) %% columns != 0) stop ("the rows of the table came cut short")
    block <- matrix (values, nrow=columns)
    use (block, done)
    done <- done + ncol (block)
  }
  status <- close (con)
  if (!is.null (status) && status != 0) stop ("the rows of the table could not be read: pelmarin_pca_rows ended with status ", status %/% 256)
  done
}
##  The sums and cross-products of the rows less a near centre, the first block's means
shift <- NULL
sums <- numeric (columns)
cross <- matrix (0, columns, columns)
rows <- each_block (function (block, done) {
  if (is.null (shift)) shift <<- rowMeans (block)
  centred <- block - shift
  sums <<- sums + rowSums (centred)
  cross <<- cross + tcrossprod (centred)
})
if (any (!is.finite (cross))) stop ("the table holds a value that is no finite number")
##  The PCA from the covariance matrix; a component's sign is the one of its largest loading
streamed_prcomp <- function () {
  covariance <- (cross - tcrossprod (sums) / rows) / (rows - 1)
  eig <- eigen (covariance, symmetric=TRUE)
  kept <- seq_len (min (rows, columns))
  signs <- apply (eig$vectors[, kept, drop=FALSE], 2, function (v) if (v[which.max (abs (v))] < 0) -1 else 1)
  rotation <- t (t (eig$vectors[, kept, drop=FALSE]) * signs)
  dimnames (rotation) <- list (node_names, paste0 ("PC", kept))
  structure (list (sdev=sqrt (pmax (eig$values[kept], 0)), rotation=rotation, center=setNames (shift + sums / rows, node_names), scale=FALSE), class="prcomp")
}
##  The frames of the scores plot and the biplot, from the extremes of the scores: a second pass
frames_of <- function (prc) {
  turn <- prc$rotation[, 1:2]
  lowest <- c(Inf, Inf)
  highest <- c(-Inf, -Inf)
  ends <- matrix (0, 4, 2, dimnames=list (NULL, c("PC1", "PC2")))
  at <- numeric (4)
  each_block (function (block, done) {
    s <- crossprod (turn, block - prc$center)
    for (k in 1:2) {
      i <- which.min (s[k, ])
      if (s[k, i] < lowest[k]) {
        lowest[k] <<- s[k, i]
        ends[2 * k - 1, ] <<- s[, i]
        at[2 * k - 1] <<- done + i
      }
      i <- which.max (s[k, ])
      if (s[k, i] > highest[k]) {
        highest[k] <<- s[k, i]
        ends[2 * k, ] <<- s[, i]
        at[2 * k] <<- done + i
      }
    }
  })
  scale <- prc$sdev[1:2] * sqrt (rows)
  list (ends=ends, scale=scale, lim=range (-abs (lowest / scale), abs (highest / scale)), ends_rows=t (t (ends[!duplicated (at), , drop=FALSE]) / scale))
}
##  Draws into the frame on the device, a block at a time, of the points inside one pixel one, as one_per_pixel does, and the extremes: the scores (k 1) or the biplot's rows (k 2)
draw_one_per_pixel <- function (prc, frames, k) {
  turn <- prc$rotation[, 1:2]
  seen <- logical (480 * 480)
  each_block (function (block, done) {
    p <- crossprod (turn, block - prc$center)
    if (k == 2) p <- p / frames$scale
    dx <- grconvertX (p[1, ], "user", "device")
    dy <- grconvertY (p[2, ], "user", "device")
    fx <- dx - floor (dx)
    fy <- dy - floor (dy)
    inside <- !is.na (fx) & !is.na (fy) & fx > 0.01 & fx < 0.99 & fy > 0.01 & fy < 0.99 & dx >= 0 & dx < 480 & dy >= 0 & dy < 480
    keep <- !inside
    first <- which (inside)
    cell <- floor (dx[first]) * 480 + floor (dy[first]) + 1
    first <- first[!duplicated (cell) & !seen[cell]]
    seen[floor (dx[first]) * 480 + floor (dy[first]) + 1] <<- TRUE
    keep[first] <- TRUE
    points (p[1, keep], p[2, keep], pch=".")
  })
  ends <- if (k == 1) frames$ends else t (t (frames$ends) / frames$scale)
  points (ends[, 1], ends[, 2], pch=".")
})R";

// The parts of a large table that R reads at once: both analyses run together, so each has
// half the run's CPUs, and no more than 16 (each part is a forked R).
int read_parts() { return std::min(16, std::max(1, (number_of_CPUs + 1) / 2)); }

// The read of PCA.dat. The column classes and the row count spare R a guessing pass over a
// table of millions of rows.
std::string read_data(std::size_t rows) {
  const std::string columns = std::to_string(NODE_NAME.size());
  if (rows <= kMostRowsNamed)
    return "data <- read.table (file=\"PCA.dat\", sep=\"\", header=TRUE, row.names=1, "
           "colClasses=c(\"character\", rep(\"numeric\", " +
           columns + ")), comment.char=\"\", nrows=" + std::to_string(rows) + ")";
  return expand(kLargeTableTemplate,
                {{"columns", columns}, {"parts", std::to_string(read_parts())}});
}

// Every row a circle with its name beside it, or for a large table a point.
std::string scores_plot(std::size_t rows) {
  if (rows <= kMostRowsNamed)
    return "plot (scores[,1], scores[,2], xlab=\"Scores 1\", ylab=\"Scores 2\")\n"
           "text (x=scores[,1], y=scores[,2], labels=row.names (scores), pos=4)";
  return "keep <- one_per_pixel (scores[,1], scores[,2], 480, function () plot (scores[,1], "
         "scores[,2], xlab=\"Scores 1\", ylab=\"Scores 2\", type=\"n\"))\n"
         "plot (scores[keep,1], scores[keep,2], xlab=\"Scores 1\", ylab=\"Scores 2\", "
         "pch=\".\")";
}

// The rows by name, or for a large table as points; the node arrows keep their names. biplot
// writes every row label as text, which costs about as much for a "." as for a name, so the
// points are drawn first in the frame biplot gives the rows (the scores over sdev * sqrt(n),
// a square plot with the same limits on both axes), and biplot draws on top of them with
// empty row labels. Its frame depends on the rows only through each column's extremes, so it
// is given those rows alone, scaled as it scales them, with the arrows of the node loadings.
std::string biplot(std::size_t rows) {
  if (rows <= kMostRowsNamed) return "biplot(data.prc)";
  return "scale <- data.prc$sdev[1:2] * sqrt(nrow(scores))\n"
         "rows <- t(t(scores[,1:2]) / scale)\n"
         "lim <- range(-abs(apply(rows, 2, min)), abs(apply(rows, 2, max)))\n"
         "biplot_frame <- function () {\n"
         "  par(pty=\"s\")\n"
         "  plot(rows, axes=FALSE, xlab=\"\", ylab=\"\", xlim=lim, ylim=lim, type=\"n\")\n"
         "}\n"
         "keep <- one_per_pixel (rows[,1], rows[,2], 480, biplot_frame)\n"
         "par(pty=\"s\")\n"
         "plot(rows[keep, , drop=FALSE], pch=\".\", axes=FALSE, xlab=\"\", ylab=\"\", "
         "xlim=lim, ylim=lim)\n"
         "par(new=TRUE)\n"
         "ends <- unique(c(which.min(rows[,1]), which.max(rows[,1]), which.min(rows[,2]), "
         "which.max(rows[,2])))\n"
         "biplot(rows[ends, , drop=FALSE], t(t(data.prc$rotation[, 1:2]) * scale), "
         "xlabs=rep(\"\", length(ends)))";
}

// The PCA of a table held whole, and its scores; the table is let go before the plots.
const char kPCAOfTheData[] = R"R(data.prc <- prcomp (data)
print (data.prc)
loadings <- data.prc$rotation
scores <-data.prc$x
rm (data)
invisible (gc ()))R";

// The same of a streamed table, and the points its scores plot and biplot draw.
const char kStreamedPCA[] = R"R(data.prc <- streamed_prcomp ()
print (data.prc)
loadings <- data.prc$rotation
if (columns >= 2) frames <- frames_of (data.prc))R";

// The plots of a streamed table: the frame of every row, then its points drawn a block at a time,
// so that R holds no more than a block of them.
const char kStreamedScoresPlot[] =
    R"R(plot (frames$ends[, 1], frames$ends[, 2], xlab="Scores 1", ylab="Scores 2", type="n")
draw_one_per_pixel (data.prc, frames, 1))R";
const char kStreamedBiplot[] = R"R(par(pty="s")
plot(frames$lim, frames$lim, axes=FALSE, xlab="", ylab="", xlim=frames$lim, ylim=frames$lim, type="n")
draw_one_per_pixel (data.prc, frames, 2)
par(new=TRUE)
biplot(frames$ends_rows, t(t(data.prc$rotation[, 1:2]) * frames$scale), xlabs=rep("", nrow(frames$ends_rows))))R";
// What the figure of a streamed table computes from.
const char kStreamedHistogramNote[] =
    R"R(title (sub=paste ("all", format (rows, big.mark=","), "rows, from their cross-products summed a block at a time"), cex.sub=0.8))R";

// `text` as an R string in double quotes.
std::string r_string(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// The rotation matrix has one row per node, so its first N elements in column order are the
// loadings of all nodes on the first component.
std::string loadings_on_first_component() {
  return "loadings2 <- loadings[1:" + std::to_string(NODE_NAME.size()) + "]";
}

// R's plot method for a clustering cannot draw a tree of two leaves ("invalid dendrogram
// input"), which is every network of two nodes, a toggle switch for one; the same tree as a
// dendrogram object draws.
std::string dendrogram_plot() {
  if (NODE_NAME.size() == 2) return "plot (as.dendrogram (hclust_loadings))";
  return "plot (hclust_loadings)";
}

// One analysis directory per table, each with its own script, launcher and PCA.dat; then
// every working file of the module goes into module_PCA. Between the two lists
// runfile_PCA.r is written anew for the sensitivity table.
const char* const kSetUpCommands[] = {
    "mkdir PCA_SteadyState",
    "mkdir PCA_Sensitivity",
    "cp runfile_PCA.r PCA_SteadyState",
};
const char* const kSetUpCommandsAfterSensitivityScript[] = {
    "cp runfile_PCA.r PCA_Sensitivity",
    "rm runfile_PCA.r",
    // On a full disk the module's check says what is missing; the shell's own message
    // would be noise on the console.
    ("echo 'cd \"$(dirname \"$0\")\"; R CMD BATCH --no-save --no-restore runfile_PCA.r' > "
     "run_PCA.sh 2>/dev/null"),
    "cp run_PCA.sh PCA_SteadyState",
    "cp run_PCA.sh PCA_Sensitivity",
    "rm run_PCA.sh",
    "mv PCA_SteadyState.dat PCA.dat",
    "mv PCA.dat PCA_SteadyState",
    "mv PCA_Sensitivity.dat PCA.dat",
    "mv PCA.dat PCA_Sensitivity",
    "mkdir module_PCA",
    "mv PCA_SteadyState module_PCA",
    "mv PCA_Sensitivity module_PCA",
    "mv extract_PCA_data_ss.sh extract_PCA_data_sens.sh module_PCA",
};

// One analysis in a subshell, with a temporary directory of its own for R. It leaves R's exit
// status in its directory for the module's check.
std::string one_analysis(const std::string& table) {
  const std::string dir = "module_PCA/PCA_" + table;
  return "((" + with_own_temporary_directory(dir + "/tmp_R", "sh " + dir + "/run_PCA.sh") +
         "); echo $? > " + dir + "/R_exit_status 2>/dev/null)";
}

// The plots are every PNG in the analysis directories, which this run made and filled; an
// analysis that skipped every plot has none to move.
const char* const kFilingCommands[] = {
    "mkdir RESULTS/PCA_SteadyState",
    "mkdir RESULTS/PCA_Sensitivity",
    "for png in module_PCA/PCA_SteadyState/*.png; do if [ -e \"$png\" ]; then mv \"$png\" "
    "RESULTS/PCA_SteadyState; fi; done",
    "for png in module_PCA/PCA_Sensitivity/*.png; do if [ -e \"$png\" ]; then mv \"$png\" "
    "RESULTS/PCA_Sensitivity; fi; done",
};

// The data rows of a table of PCA.dat's form: its lines less the header. A last line without
// its line end counts.
std::size_t table_rows(const char* path) {
  std::ifstream table(path, std::ios::binary);
  std::vector<char> buffer(1 << 20);
  std::size_t lines = 0;
  char last = '\n';
  while (table) {
    table.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto n = static_cast<std::size_t>(table.gcount());
    if (n == 0) break;
    lines += static_cast<std::size_t>(std::count(buffer.data(), buffer.data() + n, '\n'));
    last = buffer[n - 1];
  }
  if (last != '\n') ++lines;
  return lines > 0 ? lines - 1 : 0;
}

// The script of the table `dir` names ("SteadyState" or "Sensitivity"), read from its PCA
// table, or streamed from its result table when the extraction left it so.
void write_script(const std::string& dir, const char* name) {
  std::ofstream script("runfile_PCA.r", std::ios::out | std::ios::trunc);
  if (pca_table_streamed(dir))
    script << runfile_PCA_streamed_text(
        name, pca_rows_command(dir == "SteadyState" ? PCARows::kSteadyState : PCARows::kSensitivity,
                               "../../RESULTS/" + dir + ".dat", read_parts()));
  else
    script << runfile_PCA_text(name, table_rows(("PCA_" + dir + ".dat").c_str()));
}

}  // namespace

std::string runfile_PCA_text(const std::string& table, std::size_t rows) {
  return expand(kScriptTemplate, {{"loadings_on_first_component", loadings_on_first_component()},
                                  {"dendrogram_plot", dendrogram_plot()},
                                  {"scores_plot", scores_plot(rows)},
                                  {"biplot", biplot(rows)},
                                  {"read_data", read_data(rows)},
                                  {"row_count", "nrow (data)"},
                                  {"column_count", "ncol (data)"},
                                  {"pca", kPCAOfTheData},
                                  {"histogram_note", ""},
                                  {"table", table}});
}

std::string runfile_PCA_streamed_text(const std::string& table, const std::string& rows_command) {
  std::string names;
  for (const std::string& name : NODE_NAME) names += (names.empty() ? "" : ", ") + r_string(name);
  return expand(
      kScriptTemplate,
      {{"loadings_on_first_component", loadings_on_first_component()},
       {"dendrogram_plot", dendrogram_plot()},
       {"scores_plot", kStreamedScoresPlot},
       {"biplot", kStreamedBiplot},
       {"read_data", expand(kStreamedTableTemplate, {{"names", names},
                                                     {"columns", std::to_string(NODE_NAME.size())},
                                                     {"rows_command", r_string(rows_command)}})},
       {"row_count", "rows"},
       {"column_count", "columns"},
       {"pca", kStreamedPCA},
       {"histogram_note", kStreamedHistogramNote},
       {"table", table}});
}

void write_runfile_PCA() {
  write_script("SteadyState", "steady-state");
  run_commands({std::begin(kSetUpCommands), std::end(kSetUpCommands)});
  write_script("Sensitivity", "sensitivity");
  // A streamed table has no PCA table to move.
  const auto moves_a_streamed_table = [](const std::string& line) {
    for (const std::string dir : {"SteadyState", "Sensitivity"})
      if (pca_table_streamed(dir) &&
          (line == "mv PCA_" + dir + ".dat PCA.dat" || line == "mv PCA.dat PCA_" + dir))
        return true;
    return false;
  };
  std::vector<std::string> commands;
  for (const char* command : kSetUpCommandsAfterSensitivityScript)
    if (!moves_a_streamed_table(command)) commands.push_back(command);
  run_commands(commands);
}

void announce_PCA() {
  std::cout << "* Run principal component analysis (PCA) *" << std::endl;
  std::cout << "  executing PCA module " << std::endl;
}

namespace {

// The analyses start_PCA_analyses started, until finish_PCA_analyses has waited for them.
int analysing = -1;

}  // namespace

void execute_PCA() {
  start_PCA_analyses();
  finish_PCA_analyses();
}

// Both analyses at once: the steady-state one in the background, the sensitivity one in the
// foreground, and the shell ends only when the background one has ended too.
void start_PCA_analyses() {
  analysing =
      start_command(std::string("export ") + kRStartSettings + "; " + one_analysis("SteadyState") +
                    " & " + one_analysis("Sensitivity") + " ; wait");
}

void finish_PCA_analyses() {
  announce_PCA();
  finish_command(analysing);
  analysing = -1;
}

void cleanup_PCA() { run_commands({std::begin(kFilingCommands), std::end(kFilingCommands)}); }

std::vector<std::string> pca_working_files() {
  return {"PCA_SteadyState",          "PCA_Sensitivity", "PCA_SteadyState.dat",
          "PCA_Sensitivity.dat",      "PCA.dat",         "extract_PCA_data_ss.sh",
          "extract_PCA_data_sens.sh", "runfile_PCA.r",   "run_PCA.sh"};
}

bool report_PCA() {
  // A plot skipped for the same reason in both tables is said once.
  std::vector<std::string> said;
  for (const char* table : {"SteadyState", "Sensitivity"})
    for (const std::string& line : pca_skipped_plots(table)) {
      if (std::find(said.begin(), said.end(), line) != said.end()) continue;
      said.push_back(line);
      std::cout << "  -> " << line << std::endl;
    }
  const std::string shortfall = pca_shortfall();
  std::cout << (shortfall.empty() ? "  -> done" : "  -> incomplete: " + shortfall) << std::endl;
  std::cout << std::endl;
  return shortfall.empty();
}
