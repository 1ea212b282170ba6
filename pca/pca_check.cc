#include "pca/pca_check.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

// Where execute_PCA's command leaves R's exit status in each analysis directory.
const char* const kRStatusFile = "R_exit_status";

const char* const kPlots[] = {"histogram.png", "scores.png", "biplot.png", "loadings.png",
                              "loadings-hc.png"};

bool is_png(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char signature[8] = {};
  in.read(signature, sizeof signature);
  return in.gcount() == 8 && std::string(signature, 8) == "\x89PNG\r\n\x1a\n";
}

// What one analysis lacks, or empty.
std::string analysis_shortfall(const std::string& table) {
  const std::string work = "module_PCA/PCA_" + table;
  std::string status;
  std::ifstream(work + "/" + kRStatusFile) >> status;
  std::vector<std::string> missing;
  for (const char* plot : kPlots)
    if (!is_png("RESULTS/PCA_" + table + "/" + plot)) missing.push_back(plot);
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
  std::string text;
  for (const char* table : {"SteadyState", "Sensitivity"}) {
    const std::string missing = analysis_shortfall(table);
    if (missing.empty()) continue;
    text += (text.empty() ? "" : "; ") + missing;
  }
  return text;
}
