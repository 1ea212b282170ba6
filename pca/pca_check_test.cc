// The PCA module's check: R's exit status of each analysis and its five plots.
#include "pca/pca_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "testing/helpers.h"

namespace {

// The names and their order must match the list in pca_check.cc, since the expected texts name
// missing plots in that order.
const char* const kPlots[] = {"histogram.png", "scores.png", "biplot.png", "loadings.png",
                              "loadings-hc.png"};

// Lays out one analysis as if it had drawn all its plots. An empty status writes no status file,
// which is how the case without a status is made.
void write_analysis(const std::string& table, const std::string& status) {
  // The results of mkdir are not looked at: the second call for a case finds module_PCA and
  // RESULTS already there.
  mkdir("module_PCA", 0755);
  mkdir(("module_PCA/PCA_" + table).c_str(), 0755);
  mkdir("RESULTS", 0755);
  mkdir(("RESULTS/PCA_" + table).c_str(), 0755);
  if (!status.empty()) write_file("module_PCA/PCA_" + table + "/R_exit_status", status + "\n");
  // Each plot is 24 bytes: the 8-byte PNG signature, 4 bytes of filler and the 12-byte IEND chunk.
  // The lengths are given because the chunk begins with zero bytes, which would otherwise end the
  // string at once.
  for (const char* plot : kPlots)
    write_file("RESULTS/PCA_" + table + "/" + plot,
               std::string("\x89PNG\r\n\x1a\n", 8) + "data" +
                   std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12));
}

// Each case starts from two complete analyses, spoils them with a shell command and compares the
// whole text of pca_shortfall. Cutting scores.png to 12 bytes leaves the signature and the filler
// but no IEND chunk, so the check has to look at the end of the file as well as its start.
TEST(PCACheck, StatusAndPlotsOfBothAnalyses) {
  struct Case {
    std::string label;
    std::string steady_status, damage;
    std::string shortfall;
  };
  const std::string transcript = " (see module_PCA/PCA_SteadyState/runfile_PCA.r.Rout)";
  const std::vector<Case> cases = {
      {"complete", "0", "", ""},
      {"R stopped after three plots", "1",
       "rm RESULTS/PCA_SteadyState/loadings.png RESULTS/PCA_SteadyState/loadings-hc.png",
       "the analysis of SteadyState ended with status 1 and did not write loadings.png "
       "loadings-hc.png" +
           transcript},
      {"R failed at the last plot, the file begun", "1", "",
       "the analysis of SteadyState ended with status 1" + transcript},
      {"no status: the shell could not even record it", "", "",
       "the analysis of SteadyState ended with status unknown" + transcript},
      {"status 0 but a plot that is no PNG", "0", ": > RESULTS/PCA_SteadyState/scores.png",
       "the analysis of SteadyState did not write scores.png" + transcript},
      // R's png device on a full disk: the file begun, its end missing, and R's status 0.
      {"status 0 but a plot cut short", "0", "truncate -s 12 RESULTS/PCA_SteadyState/scores.png",
       "the analysis of SteadyState did not write scores.png" + transcript},
      {"a plot R skipped, saying why", "0",
       "rm RESULTS/PCA_SteadyState/biplot.png && echo 'biplot.png skipped: one component' > "
       "module_PCA/PCA_SteadyState/skipped_plots",
       ""},
      {"a missing plot, R having skipped another one", "0",
       "rm RESULTS/PCA_SteadyState/biplot.png && echo 'biplot.pngx skipped: one component' > "
       "module_PCA/PCA_SteadyState/skipped_plots",
       "the analysis of SteadyState did not write biplot.png" + transcript},
      {"a skipped plot of an analysis that failed", "1",
       "rm RESULTS/PCA_SteadyState/biplot.png && echo 'biplot.png skipped: one component' > "
       "module_PCA/PCA_SteadyState/skipped_plots",
       "the analysis of SteadyState ended with status 1" + transcript},
      {"both analyses without plots", "0", "rm RESULTS/PCA_*/*.png",
       "the analysis of SteadyState did not write histogram.png scores.png biplot.png "
       "loadings.png loadings-hc.png" +
           transcript +
           "; the analysis of Sensitivity did not write histogram.png scores.png biplot.png "
           "loadings.png loadings-hc.png (see module_PCA/PCA_Sensitivity/runfile_PCA.r.Rout)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Made anew for each case, so that a skipped_plots file or a removed plot does not carry over
    // into the next one.
    ScratchDir dir;
    write_analysis("SteadyState", c.steady_status);
    // Always given status 0 and all plots, so this analysis enters the expected text only when the
    // damage reaches its files, as in the last case.
    write_analysis("Sensitivity", "0");
    if (!c.damage.empty()) {
      // A command that failed could leave the files undamaged, and the comparison below would then
      // test something other than its label says.
      ASSERT_EQ(run_program(c.damage).status, 0);
    }
    EXPECT_EQ(pca_shortfall(), c.shortfall);
  }
}

}  // namespace
