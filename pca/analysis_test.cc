#include "pca/analysis.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "network/format.h"
#include "pca/extract.h"
#include "testing/expected_text.h"
#include "testing/helpers.h"
#include "testing/network_builder.h"

namespace {

// runfile_PCA.r with its one network-dependent line: the example network's script, whose
// line is "loadings2 <- loadings[1:3]", with `loadings2_line` in its place.
std::string expected_script(const std::string& loadings2_line) {
  std::string script = expected_text("pca/testdata/runfile_PCA.r.expected");
  const std::string example_line = "loadings2 <- loadings[1:3]";
  const std::size_t at = script.find(example_line);
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos) script.replace(at, example_line.size(), loadings2_line);
  return script;
}

// The same script for a table of more than 1,000 rows: its rows are points in the scores plot
// and the biplot, and nothing else changes.
std::string expected_script_of_points(const std::string& loadings2_line) {
  std::string script = expected_script(loadings2_line);
  const std::vector<std::pair<std::string, std::string>> changes = {
      {"plot (scores[,1], scores[,2], xlab=\"Scores 1\", ylab=\"Scores 2\")\n"
       "text (x=scores[,1], y=scores[,2], labels=row.names (scores), pos=4)\n",
       "plot (scores[,1], scores[,2], xlab=\"Scores 1\", ylab=\"Scores 2\", pch=\".\")\n"},
      {"biplot(data.prc)\n",
       "rows <- t(t(scores[,1:2]) / (data.prc$sdev[1:2] * sqrt(nrow(scores))))\n"
       "lim <- range(-abs(apply(rows, 2, min)), abs(apply(rows, 2, max)))\n"
       "par(pty=\"s\")\n"
       "plot(rows, pch=\".\", axes=FALSE, xlab=\"\", ylab=\"\", xlim=lim, ylim=lim)\n"
       "par(new=TRUE)\n"
       "biplot(data.prc, xlabs=rep(\"\", nrow(scores)))\n"},
  };
  for (const auto& [named, points] : changes) {
    const std::size_t at = script.find(named);
    EXPECT_NE(at, std::string::npos) << named;
    if (at != std::string::npos) script.replace(at, named.size(), points);
  }
  return script;
}

TEST(RunfilePCA, IsTheGivenScriptForTheNetworksNodeCount) {
  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {build_example_network, "loadings2 <- loadings[1:3]"},
      {[] {
         clear_test_network();
         add_test_node("X", {{"beta", {0.001, 2, 0.1}}, {"delta", {1, 2, 1}}});
       },
       "loadings2 <- loadings[1:1]"},
  };
  for (const auto& c : cases) {
    c.first();
    for (std::size_t rows : {0, 1, 40, 1000})
      EXPECT_EQ(runfile_PCA_text(rows), expected_script(c.second)) << rows;
    for (std::size_t rows : {1001, 100000})
      EXPECT_EQ(runfile_PCA_text(rows), expected_script_of_points(c.second)) << rows;
  }
}

const char* const kConsoleLines =
    "* Run principal component analysis (PCA) *\n"
    "  executing PCA module \n"
    "  -> done\n"
    "\n";

std::vector<std::string> plot_files() {
  return {"biplot.png", "histogram.png", "loadings-hc.png", "loadings.png", "scores.png"};
}

// Result files of a screen of the example network over `rows` conditions, with smooth but
// not collinear node values, two conditions without steady state and one infinite sensitivity.
void write_result_files(int rows) {
  run_program("mkdir RESULTS");
  const std::string params = " 1 1 1 0.001 0.001 1 1 1 1 1 1 1 1 1 1";
  std::string steady;
  std::string sensitivity;
  for (int r = 0; r < rows; ++r) {
    const double x = 0.1 * (r + 1);
    const std::string a = format_double(x), b = format_double(x / (1 + x * x)),
                      c = format_double(std::sin(3 * x) + 1.5);
    steady += params + " \t  " + (r % 17 == 5 ? "0 0 0" : a + " " + b + " " + c) + "\n";
    const std::string s0 = r == 11 ? "inf" : format_double(1 - 0.01 * r),
                      s1 = format_double(std::cos(x)), s2 = format_double(x * x - 1);
    sensitivity += " S[0,1] S[1,1] S[2,1]\t 1\t " + s0 + " " + s1 + " " + s2 + "\t" + params +
                   "\t " + a + " " + b + " " + c + "\t" + params + "\t " + a + " " + b + " " + c +
                   "\n";
  }
  write_file("RESULTS/SteadyState.dat", steady);
  write_file("RESULTS/Sensitivity.dat", sensitivity);
}

TEST(PCAModule, BothAnalysesRunInRAndTheirPlotsAreFiled) {
  ScratchDir dir;
  build_example_network();
  write_result_files(40);
  extract_PCA_data();
  const std::string steady_table = read_file("PCA_SteadyState.dat");
  const std::string sensitivity_table = read_file("PCA_Sensitivity.dat");
  ASSERT_EQ(split_lines(steady_table).size(), 1u + 40 - 3);
  ASSERT_EQ(split_lines(sensitivity_table).size(), 1u + 40 - 1);

  write_runfile_PCA();
  EXPECT_EQ(list_dir("."), (std::vector<std::string>{"RESULTS", "module_PCA"}));
  EXPECT_EQ(list_dir("module_PCA"),
            (std::vector<std::string>{
                "PCA_Sensitivity", "PCA_SteadyState", "dataheader.txt", "extract_PCA_data_sens.sh",
                "extract_PCA_data_ss.sh", "tmp_PCA_Sensitivity.dat",
                "tmp_PCA_Sensitivity.dat_tmp_rm_inf", "tmp_PCA_SteadyState.dat"}));
  const std::vector<std::pair<std::string, std::string>> analyses = {
      {"PCA_SteadyState", steady_table}, {"PCA_Sensitivity", sensitivity_table}};
  for (const auto& [name, table] : analyses) {
    const std::string at = "module_PCA/" + name + "/";
    EXPECT_EQ(list_dir(at), (std::vector<std::string>{"PCA.dat", "run_PCA.sh", "runfile_PCA.r"}));
    EXPECT_EQ(read_file(at + "PCA.dat"), table) << name;
    EXPECT_EQ(read_file(at + "runfile_PCA.r"), expected_script("loadings2 <- loadings[1:3]"));
    EXPECT_EQ(read_file(at + "run_PCA.sh"),
              "cd \"$(dirname \"$0\")\"; R CMD BATCH runfile_PCA.r\n");
  }

  testing::internal::CaptureStdout();
  execute_PCA();
  cleanup_PCA();
  EXPECT_TRUE(report_PCA());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), kConsoleLines);

  for (const auto& analysis : analyses) {
    const std::string& name = analysis.first;
    const std::string results = "RESULTS/" + name;
    EXPECT_EQ(list_dir(results), plot_files()) << name;
    for (const std::string& png : plot_files()) {
      const uint32_t side = png == "loadings.png" ? 580 : 480;
      EXPECT_EQ(png_size(results + "/" + png), std::make_pair(side, side)) << results << png;
    }
    const std::string at = "module_PCA/" + name;
    for (const std::string& file : list_dir(at))
      EXPECT_EQ(file.find(".png"), std::string::npos) << at << "/" << file;
    // R closes a batch transcript with the timing only when the script ran to its end.
    const std::string transcript = read_file(at + "/runfile_PCA.r.Rout");
    EXPECT_NE(transcript.find("> proc.time()"), std::string::npos) << transcript;
    EXPECT_EQ(transcript.find("Error"), std::string::npos) << transcript;
  }
}

// Each table gets the script for its own size: here 997 steady-state rows keep their names and
// 1,059 sensitivity rows are points. R runs both to the end and draws every plot.
TEST(PCAModule, EachTableGetsTheScriptForItsSize) {
  ScratchDir dir;
  build_example_network();
  write_result_files(1060);
  extract_PCA_data();
  ASSERT_EQ(split_lines(read_file("PCA_SteadyState.dat")).size(), 1u + 997);
  ASSERT_EQ(split_lines(read_file("PCA_Sensitivity.dat")).size(), 1u + 1059);
  write_runfile_PCA();
  EXPECT_EQ(read_file("module_PCA/PCA_SteadyState/runfile_PCA.r"),
            expected_script("loadings2 <- loadings[1:3]"));
  EXPECT_EQ(read_file("module_PCA/PCA_Sensitivity/runfile_PCA.r"),
            expected_script_of_points("loadings2 <- loadings[1:3]"));
  EXPECT_FALSE(file_exists("runfile_PCA.r"));

  testing::internal::CaptureStdout();
  execute_PCA();
  cleanup_PCA();
  EXPECT_TRUE(report_PCA());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), kConsoleLines);
  for (const char* name : {"PCA_SteadyState", "PCA_Sensitivity"}) {
    const std::string results = std::string("RESULTS/") + name;
    EXPECT_EQ(list_dir(results), plot_files()) << name;
    const std::string transcript =
        read_file(std::string("module_PCA/") + name + "/runfile_PCA.r.Rout");
    EXPECT_NE(transcript.find("> proc.time()"), std::string::npos) << transcript;
    EXPECT_EQ(transcript.find("Error"), std::string::npos) << transcript;
  }
}

// R cannot plot the clustering of two loadings as it plots three or more, so a network of two
// nodes gets the dendrogram form of the same plot; R then draws all five plots of both tables.
TEST(PCAModule, ANetworkOfTwoNodesGetsAllItsPlots) {
  ScratchDir dir;
  clear_test_network();
  add_test_node("U", {{"beta", {0.01, 2, 0.04}}, {"delta", {0.1, 5, 12.5}}});
  add_test_node("V", {{"beta", {0.01, 2, 0.01}}, {"delta", {1, 2, 1}}});
  add_test_link("U", '-', "V",
                {{"alpha", {1, 2, 1}}, {"gamma", {1, 2, 1}}, {"eta", {2.5, 2, 2.5}}});
  add_test_link("V", '-', "U",
                {{"alpha", {1, 2, 1}}, {"gamma", {1, 2, 1}}, {"eta", {2.5, 2, 2.5}}});
  std::string script = runfile_PCA_text(40);
  EXPECT_NE(script.find("\nloadings2 <- loadings[1:2]\n"), std::string::npos) << script;
  EXPECT_NE(script.find("\nplot (as.dendrogram (hclust_loadings))\n"), std::string::npos);

  run_program("mkdir RESULTS");
  const std::string params = " 1 1 1 1 0.01 0.01 1 1 2.5 2.5";
  std::string steady, sensitivity;
  for (int r = 0; r < 40; ++r) {
    const double x = 0.1 * (r + 1);
    const std::string u = format_double(x), v = format_double(1 / (1 + x * x * x));
    steady += params + " \t  " + u + " " + v + "\n";
    sensitivity += " S[0,4] S[1,4]\t 1\t " + format_double(std::cos(x)) + " " +
                   format_double(x * x - 1) + "\t" + params + "\t " + u + " " + v + "\t" + params +
                   "\t " + u + " " + v + "\n";
  }
  write_file("RESULTS/SteadyState.dat", steady);
  write_file("RESULTS/Sensitivity.dat", sensitivity);
  extract_PCA_data();
  write_runfile_PCA();
  testing::internal::CaptureStdout();
  execute_PCA();
  cleanup_PCA();
  EXPECT_TRUE(report_PCA());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), kConsoleLines);
  for (const char* name : {"PCA_SteadyState", "PCA_Sensitivity"})
    EXPECT_EQ(list_dir(std::string("RESULTS/") + name), plot_files()) << name;
}

// Stand-in launchers: the steady-state one outlasts the sensitivity one, and records whether
// the sensitivity one started while it was running.
void install_stand_in_launchers() {
  mkdir("module_PCA", 0755);
  mkdir("module_PCA/PCA_SteadyState", 0755);
  mkdir("module_PCA/PCA_Sensitivity", 0755);
  write_file(
      "module_PCA/PCA_SteadyState/run_PCA.sh",
      "i=0\n"
      "while [ ! -f sensitivity_started ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done\n"
      "sleep 1\n"
      "if [ -f sensitivity_started ]; then together=yes; else together=no; fi\n"
      "echo \"$0 together=$together\" > steady_state_done\n");
  write_file("module_PCA/PCA_Sensitivity/run_PCA.sh",
             ": > sensitivity_started\n"
             "echo \"$0\" > sensitivity_done\n");
}

TEST(ExecutePCA, StartsBothLaunchersTogetherAndWaitsForTheLongerOne) {
  ScratchDir dir;
  install_stand_in_launchers();
  testing::internal::CaptureStdout();
  execute_PCA();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(read_file("steady_state_done"), "module_PCA/PCA_SteadyState/run_PCA.sh together=yes\n");
  EXPECT_EQ(read_file("sensitivity_done"), "module_PCA/PCA_Sensitivity/run_PCA.sh\n");
  EXPECT_EQ(out, "* Run principal component analysis (PCA) *\n  executing PCA module \n");
  // Each launcher's exit status is kept for the module's check.
  EXPECT_EQ(read_file("module_PCA/PCA_SteadyState/R_exit_status"), "0\n");
  EXPECT_EQ(read_file("module_PCA/PCA_Sensitivity/R_exit_status"), "0\n");
}

}  // namespace
