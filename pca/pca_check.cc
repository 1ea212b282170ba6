/*
 * Judges the two PCA analyses by the files they leave and puts what is missing into one line of
 * text. pca_shortfall begins with the extraction's fault, which is held in this process and
 * complete only after finish_PCA_extraction, and adds the text of analysis_shortfall for each
 * table. The paths are relative, so the working directory must be the one that holds module_PCA
 * and RESULTS.
 */
#include "pca/pca_check.h"

#include <fstream>
#include <string>
#include <vector>

#include "pca/extract.h"
#include "runner/png_file.h"

namespace {

// Where execute_PCA's command leaves R's exit status in each analysis directory.
const char* const kRStatusFile = "R_exit_status";
// Where the script notes each plot it cannot draw from its table, a line each.
const char* const kSkippedPlotsFile = "skipped_plots";

const char* const kPlots[] = {"histogram.png", "scores.png", "biplot.png", "loadings.png",
                              "loadings-hc.png"};

bool is_skipped(const std::vector<std::string>& skipped, const std::string& plot) {
  // The blank is part of the comparison, so a line "biplot.pngx skipped: why" does not excuse
  // biplot.png.
  for (const std::string& line : skipped)
    if (line.compare(0, plot.size() + 1, plot + " ") == 0) return true;
  return false;
}

// What one analysis lacks, or empty.
std::string analysis_shortfall(const std::string& table) {
  const std::string work = "module_PCA/PCA_" + table;
  std::string status;
  // A missing or empty status file leaves the string empty, which is reported as "unknown" and
  // counts as a failure.
  std::ifstream(work + "/" + kRStatusFile) >> status;
  const std::vector<std::string> skipped = pca_skipped_plots(table);
  std::vector<std::string> missing;
  for (const char* plot : kPlots)
    if (!is_whole_png("RESULTS/PCA_" + table + "/" + plot) && !is_skipped(skipped, plot))
      missing.push_back(plot);
  // Both are needed: skipped plots excuse missing files, but not a status other than 0.
  if (status == "0" && missing.empty()) return "";
  std::string text = "the analysis of " + table;
  if (status != "0") text += " ended with status " + (status.empty() ? "unknown" : status);
  if (!missing.empty()) {
    text += status != "0" ? " and " : " ";
    text += "did not write";
    for (const std::string& plot : missing) text += " " + plot;
  }
  return text + " (see " + work + "/runfile_PCA.r.Rout)";
}

}  // namespace

std::string pca_shortfall() {
  std::string text = pca_extraction_fault();
  for (const char* table : {"SteadyState", "Sensitivity"}) {
    const std::string missing = analysis_shortfall(table);
    if (missing.empty()) continue;
    text += (text.empty() ? "" : "; ") + missing;
  }
  return text;
}

std::vector<std::string> pca_skipped_plots(const std::string& table) {
  // Without this file the loop reads nothing, and no plot counts as skipped.
  std::ifstream in("module_PCA/PCA_" + table + "/" + kSkippedPlotsFile);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}
