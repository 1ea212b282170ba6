// Valid screens that the PCA cannot analyse whole: the run draws every plot their tables allow,
// says of each other one why it skipped it, and ends 0.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testing/binary_test.h"
#include "testing/helpers.h"

namespace {

const char kLink[] = " (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\n";

// The five skip lines of a table that has fewer than two rows.
std::string all_skipped(const std::string& why) {
  std::string lines;
  for (const char* plot :
       {"histogram.png", "scores.png", "biplot.png", "loadings.png", "loadings-hc.png"})
    lines += std::string("  -> ") + plot + " skipped: " + why + "\n";
  return lines;
}

class AnalysisScreens : public BinaryTest {};

TEST_F(AnalysisScreens, EndCompleteWithTheirSkipLines) {
  const std::vector<std::string> all = {"biplot.png", "histogram.png", "loadings-hc.png",
                                        "loadings.png", "scores.png"};
  const std::string long_name = "N" + std::string(3000, 'n');
  struct Case {
    std::string label;
    std::string input;
    std::string skip_lines;
    std::vector<std::string> steady_plots, sensitivity_plots;
  };
  const std::vector<Case> cases = {
      {"a network of one node",
       std::string("{\nA (beta[0.001:2:0.1];delta[1:2:1])\n}\n[\nA + A") + kLink + "]\n",
       "  -> scores.png skipped: a PCA of one node has one component\n"
       "  -> biplot.png skipped: a PCA of one node has one component\n"
       "  -> loadings.png skipped: a PCA of one node has one component\n"
       "  -> loadings-hc.png skipped: a clustering of one node has no branches\n",
       {"histogram.png"},
       {"histogram.png"}},
      {"nothing varied: one condition",
       std::string("{\nA (beta[0.001:2:0.001];delta[1:2:1])\nB (beta[0.001:2:0.001];delta[1:2:1])"
                   "\n}\n[\nA + B") +
           kLink + "]\n",
       all_skipped("a PCA needs two rows or more: the steady-state table has one") +
           all_skipped("a PCA needs two rows or more: the sensitivity table has none"),
       {},
       {}},
      // Of its two conditions the second oscillates: one usable steady state, and both
      // sensitivities between them are infinite or undefined.
      {"fewer than two usable rows",
       "{\nA (beta[4:2:4];delta[1:2:1])\nB (beta[4:2:4];delta[1:2:1])\nC (beta[4:2:4];"
       "delta[1:2:1])\n}\n[\nA - B (alpha[1:2:1];gamma[1:2:1];eta[8:2:8])\nB - C" +
           std::string(kLink) + "C - A (alpha[1:2:1];gamma[1:2:1];eta[1:8:8])\n]\n",
       all_skipped("a PCA needs two rows or more: the steady-state table has one") +
           all_skipped("a PCA needs two rows or more: the sensitivity table has none"),
       {},
       {}},
      // With every Hill exponent 10 the steady states of the screen of beta_A lie on a line.
      {"steady states on a line",
       "{\nA (beta[0.001:2:0.1];delta[1:2:1])\nB (beta[0.001:2:0.001];delta[1:2:1])\nC "
       "(beta[0.001:2:0.001];delta[1:2:1])\n}\n[\nA + B (alpha[1:2:1];gamma[1:2:1];eta[10:2:10])"
       "\nB + C (alpha[1:2:1];gamma[1:2:1];eta[10:2:10])\nC - B (alpha[1:2:1];gamma[1:2:1];"
       "eta[10:2:10])\n]\n",
       "  -> biplot.png skipped: the rows of the steady-state table vary along one direction or "
       "none\n"
       "  -> biplot.png skipped: the rows of the sensitivity table vary along one direction or "
       "none\n",
       {"histogram.png", "loadings-hc.png", "loadings.png", "scores.png"},
       {"histogram.png", "loadings-hc.png", "loadings.png", "scores.png"}},
      {"a node name of 3,001 characters in every plot",
       "{\n" + long_name + " (beta[0.001:2:0.1];delta[1:2:1])\nB (beta[0.001:2:0.1];" +
           "delta[1:2:1])\nC (beta[0.001:2:0.001];delta[1:2:1])\n}\n[\nB + C" + kLink + "]\n",
       "", all, all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    run_dir_.reset();  // back where the fixture began, then a fresh directory
    run_dir_ = std::make_unique<ScratchDir>();
    write_file("in.inp", c.input);
    const RunResult run = pelmarin("in.inp", "E\n");
    EXPECT_EQ(run.status, 0) << run.err;
    const std::size_t pca = run.out.find("  executing PCA module \n");
    ASSERT_NE(pca, std::string::npos);
    EXPECT_EQ(run.out.substr(pca),
              "  executing PCA module \n" + c.skip_lines +
                  "  -> done\n\n---> Finished: the run is complete (status 0); its "
                  "page is RESULTS/report.html\n");
    EXPECT_EQ(list_dir("RESULTS/PCA_SteadyState"), c.steady_plots);
    EXPECT_EQ(list_dir("RESULTS/PCA_Sensitivity"), c.sensitivity_plots);
    for (const char* table : {"SteadyState", "Sensitivity"})
      EXPECT_EQ(read_file(std::string("module_PCA/PCA_") + table + "/R_exit_status"), "0\n");
    EXPECT_EQ(run.err.find("cannot stat"), std::string::npos) << run.err;
  }
}

}  // namespace
