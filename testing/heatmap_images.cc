#include "testing/heatmap_images.h"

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
    if (image.z.size() != image.rows * image.columns) {
      *error = "a noted image has " + std::to_string(image.z.size()) + " values: " + line;
      return {};
    }
    images.push_back(image);
  }
  return images;
}
