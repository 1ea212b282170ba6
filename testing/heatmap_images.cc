/*
 * Checks that the heatmaps an R plot script draws show the values of the sensitivity table.
 * images_drawn_by() runs the script under a prelude that replaces png() and image(), so that each
 * image's matrix is noted in a tab-separated file and read back. read_index_table() turns the
 * table into one node-by-parameter grid per index column. heatmaps_against_table() compares the
 * two and returns the first failure as text, or an empty string when the cells agree. The two
 * readers write `error` only on failure, so a caller that tests it must pass it in empty.
 */
#include "testing/heatmap_images.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "testing/helpers.h"

namespace {

// Defined before the script is sourced, so its calls of png() and image() find these first.
// Every image() call is one line: the file, the dimensions, the values to 17 digits.
const char kNotingPrelude[] = R"R(
.noted <- file(Sys.getenv("NOTED_IMAGES"), open = "w")
.drawn_into <- Sys.getenv("DRAWN_INTO")
.current_file <- ""
png <- function(filename = "Rplot%03d.png", ...) {
  .current_file <<- filename
  grDevices::png(filename = file.path(.drawn_into, basename(filename)), ...)
}
image <- function(...) {
  arguments <- list(...)
  z <- arguments$z
  if (is.null(z)) z <- Find(is.matrix, arguments)
  z <- as.matrix(z)
  values <- ifelse(is.na(z), "nan", sprintf("%.17g", as.vector(z)))
  writeLines(paste(c(.current_file, nrow(z), ncol(z), values), collapse = "\t"), .noted)
  graphics::image(...)
}
source(Sys.getenv("PLOT_SCRIPT"))
close(.noted)
)R";

}  // namespace

std::vector<DrawnImage> images_drawn_by(const std::string& dir, const std::string& script,
                                        const std::string& drawn_into, std::string* error) {
  // R resolves these paths after the cd into `dir`, so `drawn_into` should be absolute; a relative
  // one would point away from where the prelude is written.
  const std::string noted = drawn_into + "/noted_images.tsv";
  write_file(drawn_into + "/noting.r", kNotingPrelude);
  const RunResult run =
      run_program("cd " + shell_quote(dir) + " && NOTED_IMAGES=" + shell_quote(noted) +
                  " DRAWN_INTO=" + shell_quote(drawn_into) + " PLOT_SCRIPT=" + shell_quote(script) +
                  " Rscript --vanilla " + shell_quote(drawn_into + "/noting.r"));
  if (run.status != 0) {
    *error = "R ended with status " + std::to_string(run.status) + ": " + run.err;
    return {};
  }
  std::vector<DrawnImage> images;
  for (const std::string& line : split_lines(read_file(noted))) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    DrawnImage image;
    if (fields.size() < 3) continue;
    image.file = fields[0];
    image.rows = std::stoul(fields[1]);
    image.columns = std::stoul(fields[2]);
    for (std::size_t i = 3; i < fields.size(); ++i)
      image.z.push_back(fields[i] == "nan" ? NAN : std::strtod(fields[i].c_str(), nullptr));
    // Keeps the later indexing within bounds: a 2 by 3 image must bring 6 values, which R lists
    // column by column.
    if (image.z.size() != image.rows * image.columns) {
      *error = "a noted image has " + std::to_string(image.z.size()) + " values: " + line;
      return {};
    }
    images.push_back(image);
  }
  return images;
}

IndexTable read_index_table(const std::string& path, std::string* error) {
  IndexTable table;
  const std::vector<std::string> lines = split_lines(read_file(path));
  if (lines.empty()) {
    *error = path + " is empty or missing";
    return {};
  }
  const std::vector<std::string> header = split_fields(lines[0]);
  // A name the header lacks gives header.size(), one past the last valid index.
  const auto column = [&](const std::string& name) {
    return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
  };
  if (column("node") == header.size() || column("parameter") == header.size()) {
    *error = path + " has no columns node and parameter: " + lines[0];
    return {};
  }
  // Gives a name's index, adding the name when it is new: nodes A, B, A get 0, 1, 0, so the order
  // is that of first appearance.
  const auto place = [](std::vector<std::string>& names, const std::string& name) {
    const auto at = std::find(names.begin(), names.end(), name);
    if (at != names.end()) return static_cast<std::size_t>(at - names.begin());
    names.push_back(name);
    return names.size() - 1;
  };
  std::vector<std::vector<std::string>> rows;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    rows.push_back(split_fields(lines[i]));
    if (rows.back().size() != header.size()) {
      *error = "line " + std::to_string(i + 1) + " of " + path + " has not the header's fields";
      return {};
    }
    place(table.nodes, rows.back()[column("node")]);
    place(table.parameters, rows.back()[column("parameter")]);
  }
  for (const std::string& name : header) {
    if (name == "node" || name == "parameter") continue;
    auto& cells = table.cells[name];
    // Both name lists are complete after the pass above, so the grid has its final size and
    // place() adds nothing below. A pair without a row stays NAN; of repeated rows the last one
    // counts.
    cells.assign(table.nodes.size(), std::vector<double>(table.parameters.size(), NAN));
    for (const std::vector<std::string>& row : rows)
      cells[place(table.nodes, row[column("node")])]
           [place(table.parameters, row[column("parameter")])] =
               std::strtod(row[column(name)].c_str(), nullptr);
  }
  return table;
}

std::string heatmaps_against_table(const std::string& run_dir, const std::string& drawn_into) {
  std::string error;
  const IndexTable table = read_index_table(run_dir + "/RESULTS/GlobalSensitivity.dat", &error);
  if (!error.empty()) return error;
  const std::vector<DrawnImage> images =
      images_drawn_by(run_dir + "/module_SENS", "runfile_GlobalSensitivity.r", drawn_into, &error);
  if (!error.empty()) return error;
  const std::size_t nodes = table.nodes.size(), parameters = table.parameters.size();
  for (const char* index : {"ST", "S1"}) {
    // The name as the script passes it to png(), which the prelude notes unchanged; the picture
    // itself goes into `drawn_into` under its base name.
    const std::string file = std::string("../RESULTS/GlobalSensitivity_") + index + ".png";
    // The first image of the cells' shape is their colours; a mark drawn over some may follow.
    const auto cells = std::find_if(images.begin(), images.end(), [&](const DrawnImage& image) {
      return image.file == file && image.rows == parameters && image.columns == nodes;
    });
    if (cells == images.end()) return "no image of the cells drawn into " + file;
    for (std::size_t n = 0; n < nodes; ++n)
      for (std::size_t p = 0; p < parameters; ++p) {
        const double value = table.cells.at(index)[n][p];
        // The drawn value is expected clamped to 0..1: -0.02 becomes 0 and 1.3 becomes 1. NaN is
        // kept apart, since std::max(0.0, NaN) gives 0 and would lose the missing cell.
        const double expected = std::isnan(value) ? value : std::min(1.0, std::max(0.0, value));
        // Image rows are parameters and columns are nodes in reverse: with 3 nodes, node 0 is
        // looked up in column 2.
        const double drawn = cells->at(p, nodes - 1 - n);
        const bool same =
            std::isnan(expected) ? std::isnan(drawn) : std::fabs(drawn - expected) <= 1e-8;
        if (!same)
          return file + " shows " + std::to_string(drawn) + " for " + table.nodes[n] + ", " +
                 table.parameters[p] + ", where the table's " + index + " is " +
                 std::to_string(value);
      }
  }
  return "";
}
