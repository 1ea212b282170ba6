/*
 * Tests the scripts the PCA stage writes for R, by comparing them with stored texts, and the whole
 * stage, by running R on small made-up tables. The script texts are built in two steps:
 * expected_script puts a network's and a table's values into the stored script, and
 * expected_script_of_points rewrites that result for large tables. The stage tests write result
 * files into a scratch directory, then call extract_PCA_data, write_runfile_PCA, execute_PCA,
 * cleanup_PCA and report_PCA in that order, since each step works on what the previous one left.
 * The built network and number_of_CPUs are global, so a test sets them before the scripts are
 * written.
 */
#include "pca/analysis.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "network/columns.h"
#include "network/format.h"
#include "network/tables.h"
#include "pca/extract.h"
#include "pca/streamed_table.h"
#include "testing/expected_text.h"
#include "testing/helpers.h"
#include "testing/network_builder.h"

namespace {

// runfile_PCA.r as the expected file holds it for the example network's steady-state table of
// 40 rows, with the network's, the table's and the size's parts in place: the loadings line
// ("loadings2 <- loadings[1:3]" in the file), the column count, the table's name and its rows.
std::string expected_script(const std::string& loadings2_line, std::size_t columns = 3,
                            const std::string& table = "steady-state", std::size_t rows = 40) {
  std::string script = expected_text("pca/testdata/runfile_PCA.r.expected");
  // Each pair is a piece of the stored script and what takes its place. With the default arguments
  // the last four pairs replace a piece by itself, so the stored text stays as it is apart from
  // the loadings line. A piece must be long enough that its first occurrence is the intended one,
  // because only that one is replaced.
  const std::vector<std::pair<std::string, std::string>> parts = {
      {"loadings2 <- loadings[1:3]", loadings2_line},
      {"rep(\"numeric\", 3)", "rep(\"numeric\", " + std::to_string(columns) + ")"},
      {"nrows=40)", "nrows=" + std::to_string(rows) + ")"},
      {"the steady-state table has", "the " + table + " table has"},
      {"the steady-state table vary", "the " + table + " table vary"},
  };
  // A piece missing from the stored script is reported by name and left out. The check is
  // EXPECT_NE because ASSERT_NE cannot be used in a function that returns a value, and the guard
  // after it keeps replace from throwing on npos.
  for (const auto& [from, to] : parts) {
    const std::size_t at = script.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) script.replace(at, from.size(), to);
  }
  return script;
}

// The same script for a table of more than 1,000 rows: the row names are not read, its rows are
// points in the scores plot and the biplot, one for each pixel they blacken, and nothing else
// changes.
std::string expected_script_of_points(const std::string& loadings2_line, std::size_t columns,
                                      const std::string& table, std::size_t rows, int parts) {
  // The small-table script is completed first, because the first of the changes below searches for
  // the read.table call with this table's own column and row counts already in it.
  std::string script = expected_script(loadings2_line, columns, table, rows);
  std::string large_table_read = expected_text("pca/testdata/large_table_read.r.expected");
  // The stored reading code has @columns@ and @parts@ as placeholders. With 3 columns and 2 parts
  // the call becomes read_in_parts ("PCA.dat", 3, 2).
  const std::string call = "read_in_parts (\"PCA.dat\", @columns@, @parts@)";
  const std::size_t at = large_table_read.find(call);
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos)
    large_table_read.replace(at, call.size(),
                             "read_in_parts (\"PCA.dat\", " + std::to_string(columns) + ", " +
                                 std::to_string(parts) + ")");
  // Each pair holds the lines for named rows and the lines that replace them for points: the
  // reading of the table, the scores plot and the biplot. The row count appears only in the text
  // searched for, as the replacement does not take one. The texts must match to the last space and
  // line break, or the search fails.
  const std::vector<std::pair<std::string, std::string>> changes = {
      {"data <- read.table (file=\"PCA.dat\", sep=\"\", header=TRUE, row.names=1, "
       "colClasses=c(\"character\", rep(\"numeric\", " +
           std::to_string(columns) + ")), comment.char=\"\", nrows=" + std::to_string(rows) + ")\n",
       large_table_read},
      {"  plot (scores[,1], scores[,2], xlab=\"Scores 1\", ylab=\"Scores 2\")\n"
       "  text (x=scores[,1], y=scores[,2], labels=row.names (scores), pos=4)\n",
       "  keep <- one_per_pixel (scores[,1], scores[,2], 480, function () plot (scores[,1], "
       "scores[,2], xlab=\"Scores 1\", ylab=\"Scores 2\", type=\"n\"))\n"
       "  plot (scores[keep,1], scores[keep,2], xlab=\"Scores 1\", ylab=\"Scores 2\", "
       "pch=\".\")\n"},
      {"  biplot(data.prc)\n",
       "  scale <- data.prc$sdev[1:2] * sqrt(nrow(scores))\n"
       "  rows <- t(t(scores[,1:2]) / scale)\n"
       "  lim <- range(-abs(apply(rows, 2, min)), abs(apply(rows, 2, max)))\n"
       "  biplot_frame <- function () {\n"
       "    par(pty=\"s\")\n"
       "    plot(rows, axes=FALSE, xlab=\"\", ylab=\"\", xlim=lim, ylim=lim, type=\"n\")\n"
       "  }\n"
       "  keep <- one_per_pixel (rows[,1], rows[,2], 480, biplot_frame)\n"
       "  par(pty=\"s\")\n"
       "  plot(rows[keep, , drop=FALSE], pch=\".\", axes=FALSE, xlab=\"\", ylab=\"\", xlim=lim, "
       "ylim=lim)\n"
       "  par(new=TRUE)\n"
       "  ends <- unique(c(which.min(rows[,1]), which.max(rows[,1]), which.min(rows[,2]), "
       "which.max(rows[,2])))\n"
       "  biplot(rows[ends, , drop=FALSE], t(t(data.prc$rotation[, 1:2]) * scale), "
       "xlabs=rep(\"\", length(ends)))\n"},
  };
  for (const auto& [named, points] : changes) {
    const std::size_t at = script.find(named);
    EXPECT_NE(at, std::string::npos) << named;
    if (at != std::string::npos) script.replace(at, named.size(), points);
  }
  return script;
}

// The node count sets both the number of numeric columns and the end of the loadings range: three
// nodes give rep("numeric", 3) and loadings[1:3], one node gives 1 and loadings[1:1].
TEST(RunfilePCA, IsTheGivenScriptForTheNetworksNodeCount) {
  struct Case {
    std::function<void()> build;
    std::string loadings2_line;
    std::size_t columns;
  };
  const std::vector<Case> cases = {
      {build_example_network, "loadings2 <- loadings[1:3]", 3},
      {[] {
         clear_test_network();
         add_test_node("X", {{"beta", {0.001, 2, 0.1}}, {"delta", {1, 2, 1}}});
       },
       "loadings2 <- loadings[1:1]", 1},
  };
  for (const Case& c : cases) {
    c.build();
    for (const char* table : {"steady-state", "sensitivity"}) {
      // 1,000 rows is the largest size that still gets the script with row names, and 1,001 below
      // is the smallest that gets points, so the two lists hold the limit from both sides. Sizes 0
      // and 1 get the ordinary script too, so a table too small to analyse is not a special case
      // when the script is written.
      for (std::size_t rows : {0, 1, 40, 1000})
        EXPECT_EQ(runfile_PCA_text(table, rows),
                  expected_script(c.loadings2_line, c.columns, table, rows))
            << rows;
      // A large table is read in parts, each analysis with half the run's CPUs, at most 16.
      for (const auto& [cpus, parts] : {std::pair{1, 1}, {2, 1}, {3, 2}, {8, 4}, {40, 16}}) {
        // Half the CPUs is rounded up and then limited: 3 CPUs give 2 parts, 8 give 4, and 40
        // would give 20 but stop at 16. The count must be set before runfile_PCA_text is called,
        // because the number of parts is written into the script.
        number_of_CPUs = cpus;
        for (std::size_t rows : {1001, 100000})
          EXPECT_EQ(runfile_PCA_text(table, rows),
                    expected_script_of_points(c.loadings2_line, c.columns, table, rows, parts))
              << rows << " rows, " << cpus << " CPUs";
      }
      // The loop ends with 40 CPUs in the global, so it is put back to one for the code that runs
      // next.
      number_of_CPUs = 1;
    }
  }
}

// The first two lines come from execute_PCA, and the rest follows once the later steps have run. A
// test that compares with this text therefore has to capture the output of all three calls
// together. It also proves that no plot was skipped, since a skipped plot adds a line before
// "done".
const char* const kConsoleLines =
    "* Run principal component analysis (PCA) *\n"
    "  executing PCA module \n"
    "  -> done\n"
    "\n";

// The names stand in the order in which list_dir returns them, because the tests compare the two
// lists directly. "loadings-hc.png" comes before "loadings.png" because '-' sorts before '.'.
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
    // For 40 rows x runs from 0.1 to 4. The three node values are a straight line, a curve with a
    // peak and a sine wave in x, so the rows spread in more than one direction and the biplot can
    // be drawn.
    const double x = 0.1 * (r + 1);
    const std::string a = format_double(x), b = format_double(x / (1 + x * x)),
                      c = format_double(std::sin(3 * x) + 1.5);
    // A row of zeros stands for a condition without steady state, and the extraction drops it. The
    // remainder 5 comes up for r = 5, 22 and 39 in 40 rows, which leaves 37. In 1,060 rows it
    // comes up 63 times, which leaves 997.
    steady += params + " \t  " + (r % 17 == 5 ? "0 0 0" : a + " " + b + " " + c) + "\n";
    // Only row 11 has an infinite value, so the sensitivity table loses a single row: 39 remain of
    // 40, and 1,059 of 1,060.
    const std::string s0 = r == 11 ? "inf" : format_double(1 - 0.01 * r),
                      s1 = format_double(std::cos(x)), s2 = format_double(x * x - 1);
    // The fields are separated by tabs: the labels, a 1, the three sensitivities, and then the
    // parameters and the node values, both given twice. Only the third field differs in meaning
    // from the steady-state line, and it is the one the PCA is run on.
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
  // The tables are read here because write_runfile_PCA moves them into module_PCA as PCA.dat,
  // after which these names are gone from the working directory. The copies kept here show below
  // that the move did not change them.
  const std::string steady_table = read_file("PCA_SteadyState.dat");
  const std::string sensitivity_table = read_file("PCA_Sensitivity.dat");
  // One heading line plus the rows that the extraction kept: 40 - 3 = 37 steady states and 40 - 1
  // = 39 sensitivities.
  ASSERT_EQ(split_lines(steady_table).size(), 1u + 40 - 3);
  ASSERT_EQ(split_lines(sensitivity_table).size(), 1u + 40 - 1);

  write_runfile_PCA();
  EXPECT_EQ(list_dir("."), (std::vector<std::string>{"RESULTS", "module_PCA"}));
  EXPECT_EQ(list_dir("module_PCA"),
            (std::vector<std::string>{"PCA_Sensitivity", "PCA_SteadyState",
                                      "extract_PCA_data_sens.sh", "extract_PCA_data_ss.sh"}));
  const std::vector<std::pair<std::string, std::string>> analyses = {
      {"PCA_SteadyState", steady_table}, {"PCA_Sensitivity", sensitivity_table}};
  for (const auto& [name, table] : analyses) {
    const std::string at = "module_PCA/" + name + "/";
    EXPECT_EQ(list_dir(at), (std::vector<std::string>{"PCA.dat", "run_PCA.sh", "runfile_PCA.r"}));
    EXPECT_EQ(read_file(at + "PCA.dat"), table) << name;
    // The row count in the script is that of the extracted table, not of the result file, so it is
    // taken from the table's lines less the heading: 37 and 39 here.
    EXPECT_EQ(read_file(at + "runfile_PCA.r"),
              expected_script("loadings2 <- loadings[1:3]", 3,
                              name == "PCA_SteadyState" ? "steady-state" : "sensitivity",
                              split_lines(table).size() - 1));
    EXPECT_EQ(read_file(at + "run_PCA.sh"),
              "cd \"$(dirname \"$0\")\"; R CMD BATCH --no-save --no-restore runfile_PCA.r\n");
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
      // The loadings plot is the only one drawn larger, at 580 pixels a side. The others have 480,
      // which is also the size that the points form passes to one_per_pixel.
      const uint32_t side = png == "loadings.png" ? 580 : 480;
      EXPECT_EQ(png_size(results + "/" + png), std::make_pair(side, side)) << results << png;
    }
    // The plots must have been moved and not copied: no PNG may remain beside the script.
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
// 1,059 sensitivity rows are points, read in two parts at once (4 CPUs). R runs both to the end
// and draws every plot.
TEST(PCAModule, EachTableGetsTheScriptForItsSize) {
  ScratchDir dir;
  build_example_network();
  // With 4 CPUs each analysis gets 2 parts, the last argument of expected_script_of_points below.
  // The number matters only while the scripts are written, so it is put back to one before R runs
  // them.
  number_of_CPUs = 4;
  write_result_files(1060);
  extract_PCA_data();
  ASSERT_EQ(split_lines(read_file("PCA_SteadyState.dat")).size(), 1u + 997);
  ASSERT_EQ(split_lines(read_file("PCA_Sensitivity.dat")).size(), 1u + 1059);
  write_runfile_PCA();
  EXPECT_EQ(read_file("module_PCA/PCA_SteadyState/runfile_PCA.r"),
            expected_script("loadings2 <- loadings[1:3]", 3, "steady-state", 997));
  EXPECT_EQ(read_file("module_PCA/PCA_Sensitivity/runfile_PCA.r"),
            expected_script_of_points("loadings2 <- loadings[1:3]", 3, "sensitivity", 1059, 2));
  number_of_CPUs = 1;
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
  // The scripts as they were before they let the table go and collected what the read left,
  // run by R with its own growth of the heap, draw the same bytes.
  for (const std::string name : {"PCA_SteadyState", "PCA_Sensitivity"}) {
    SCOPED_TRACE(name);
    const std::string before = "before/" + name;
    // The comparison runs in its own directory, because the script opens PCA.dat by its bare name
    // and writes its plots under the same names as the first run.
    ASSERT_EQ(run_program("mkdir -p " + before + " && cp module_PCA/" + name + "/PCA.dat " + before)
                  .status,
              0);
    std::string script = read_file("module_PCA/" + name + "/runfile_PCA.r");
    for (const std::string line :
         {"  rm (data)\n", "  invisible (gc ())\n", "invisible (gc ())\n"}) {
      // The indented lines have to go first. The unindented gc line is also the tail of the
      // indented one, so searching for it earlier would cut into that line and leave two stray
      // spaces behind. Only the script for the large table has the unindented line, so it is
      // demanded of the sensitivity script alone, and the check after the loop makes sure that no
      // gc call is left in either.
      const std::size_t at = script.find(line);
      if (name == "PCA_Sensitivity" || line[0] == ' ') {
        ASSERT_NE(at, std::string::npos) << line;
        script.erase(at, line.size());
      }
    }
    EXPECT_EQ(script.find("gc ("), std::string::npos) << script;
    write_file(before + "/runfile_PCA.r", script);
    ASSERT_EQ(run_program("cd " + before +
                          " && env -u R_GC_MEM_GROW R_DEFAULT_PACKAGES=utils,grDevices,graphics,"
                          "stats R_ENABLE_JIT=0 R CMD BATCH --no-save --no-restore runfile_PCA.r")
                  .status,
              0);
    // cmp returns 0 only for identical files, so freeing memory may not change a single byte of a
    // plot.
    for (const std::string& png : plot_files())
      EXPECT_EQ(run_program("cmp " + before + "/" + png + " RESULTS/" + name + "/" + png).status, 0)
          << png;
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
  std::string script = runfile_PCA_text("steady-state", 40);
  // The line breaks at both ends make the search match whole lines, so a longer range such as
  // loadings[1:20] would not pass for loadings[1:2].
  EXPECT_NE(script.find("\n  loadings2 <- loadings[1:2]\n"), std::string::npos) << script;
  EXPECT_NE(script.find("\n  plot (as.dendrogram (hclust_loadings))\n"), std::string::npos);

  run_program("mkdir RESULTS");
  // Ten values, as many as the network has parameters: beta and delta of two nodes, and alpha,
  // gamma and eta of two links.
  const std::string params = " 1 1 1 1 0.01 0.01 1 1 2.5 2.5";
  std::string steady, sensitivity;
  for (int r = 0; r < 40; ++r) {
    const double x = 0.1 * (r + 1);
    // The second node falls along a curve while the first rises evenly, so the rows do not lie on
    // one line. If they did, the biplot would be skipped and the test could not ask for all five
    // plots.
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

// A steady-state line and a sensitivity line of a network of `nodes` nodes whose parameters are
// all 1, `parameters` of them, with the given node values.
std::string steady_state_row(std::size_t parameters, const std::vector<double>& states) {
  std::string line;
  for (std::size_t p = 0; p < parameters; ++p) line += " 1";
  line += " \t ";
  for (double state : states) line += " " + format_double(state);
  return line + "\n";
}
// The values are the sensitivities here, while every node value is 1, the reverse of the emphasis
// in steady_state_row. Two values give the labels S[0,0] S[1,0], one for each node. The order of
// the fields is the same as in write_result_files.
std::string sensitivity_row(std::size_t parameters, const std::vector<double>& values) {
  std::string labels, sensitivities, set;
  for (std::size_t n = 0; n < values.size(); ++n) {
    labels += " S[" + std::to_string(n) + ",0]";
    sensitivities += " " + format_double(values[n]);
  }
  for (std::size_t p = 0; p < parameters; ++p) set += " 1";
  std::string states;
  for (std::size_t n = 0; n < values.size(); ++n) states += " 1";
  return labels + "\t 1\t" + sensitivities + "\t" + set + "\t" + states + "\t" + set + "\t" +
         states + "\n";
}

// Tables the PCA cannot analyse whole: the stage draws every plot the data allow, says of each
// other one why it skipped it, and is complete. Each case runs R on its tables.
TEST(PCAModule, DrawsWhatTheDataAllowAndSaysWhyOfTheRest) {
  const auto one_node = [] {
    clear_test_network();
    add_test_node("X", {{"beta", {0.001, 2, 0.1}}, {"delta", {1, 2, 1}}});
  };
  // Calls row with 0 up to count - 1 and collects the results, so a case can state its table as a
  // formula in the row number.
  const auto rows_of = [](int count, std::function<std::vector<double>(int)> row) {
    std::vector<std::vector<double>> rows;
    for (int r = 0; r < count; ++r) rows.push_back(row(r));
    return rows;
  };
  const std::vector<std::string> all = plot_files();
  // skip_lines lists the steady-state table's lines before those of the sensitivity table. A line
  // that would be the same for both is printed once: with one node both tables skip four plots,
  // yet four lines are expected and not eight. Where the text names the table, as with too few
  // rows, both sets appear and make ten.
  struct Case {
    std::string label;
    std::function<void()> build;
    std::vector<std::vector<double>> steady, sensitivity;
    std::vector<std::string> skip_lines;  // as printed, each after "  -> "
    std::vector<std::string> steady_plots, sensitivity_plots;
  };
  const std::vector<Case> cases = {
      {"one node",
       one_node,
       rows_of(7, [](int r) { return std::vector<double>{0.1 * (r + 1)}; }),
       rows_of(6, [](int r) { return std::vector<double>{1 - 0.1 * r}; }),
       {"scores.png skipped: a PCA of one node has one component",
        "biplot.png skipped: a PCA of one node has one component",
        "loadings.png skipped: a PCA of one node has one component",
        "loadings-hc.png skipped: a clustering of one node has no branches"},
       {"histogram.png"},
       {"histogram.png"}},
      {"one condition: one row and no sensitivity",
       build_example_network,
       {{0.5, 1.2, 0.3}},
       {},
       {"histogram.png skipped: a PCA needs two rows or more: the steady-state table has one",
        "scores.png skipped: a PCA needs two rows or more: the steady-state table has one",
        "biplot.png skipped: a PCA needs two rows or more: the steady-state table has one",
        "loadings.png skipped: a PCA needs two rows or more: the steady-state table has one",
        "loadings-hc.png skipped: a PCA needs two rows or more: the steady-state table has one",
        "histogram.png skipped: a PCA needs two rows or more: the sensitivity table has none",
        "scores.png skipped: a PCA needs two rows or more: the sensitivity table has none",
        "biplot.png skipped: a PCA needs two rows or more: the sensitivity table has none",
        "loadings.png skipped: a PCA needs two rows or more: the sensitivity table has none",
        "loadings-hc.png skipped: a PCA needs two rows or more: the sensitivity table has none"},
       {},
       {}},
      // Only A varies in the steady states, and every sensitivity row is the same.
      {"rows along one line, rows all alike",
       build_example_network,
       rows_of(9,
               [](int r) {
                 return std::vector<double>{0.1 * (r + 1), 2, 3};
               }),
       rows_of(5,
               [](int) {
                 return std::vector<double>{1, 0.5, 0.25};
               }),
       {"biplot.png skipped: the rows of the steady-state table vary along one direction or none",
        "biplot.png skipped: the rows of the sensitivity table vary along one direction or none"},
       {"histogram.png", "loadings-hc.png", "loadings.png", "scores.png"},
       {"histogram.png", "loadings-hc.png", "loadings.png", "scores.png"}},
      // Beyond 1,000 rows the row names are not read and the rows are points.
      {"one node, 1,200 rows",
       one_node,
       rows_of(1200, [](int r) { return std::vector<double>{0.1 * (r + 1)}; }),
       rows_of(1100, [](int r) { return std::vector<double>{1 - 0.001 * r}; }),
       {"scores.png skipped: a PCA of one node has one component",
        "biplot.png skipped: a PCA of one node has one component",
        "loadings.png skipped: a PCA of one node has one component",
        "loadings-hc.png skipped: a clustering of one node has no branches"},
       {"histogram.png"},
       {"histogram.png"}},
      {"1,500 rows along one line, 1,100 rows all alike",
       build_example_network,
       rows_of(1500,
               [](int r) {
                 // Both tables are past 1,000 rows and so take the points form when read whole.
                 // Its biplot divides the scores by the standard deviations of the first two
                 // components, and with only one column varying the second has no spread to divide
                 // by. The other four plots do not need it and are still drawn.
                 return std::vector<double>{0.1 * (r + 1), 2, 3};
               }),
       rows_of(1100,
               [](int) {
                 return std::vector<double>{1, 0.5, 0.25};
               }),
       {"biplot.png skipped: the rows of the steady-state table vary along one direction or none",
        "biplot.png skipped: the rows of the sensitivity table vary along one direction or none"},
       {"histogram.png", "loadings-hc.png", "loadings.png", "scores.png"},
       {"histogram.png", "loadings-hc.png", "loadings.png", "scores.png"}},
      {"two rows of three nodes: two components",
       build_example_network,
       {{0.5, 1.2, 0.3}, {0.7, 1.0, 0.1}},
       {{1, 2, 3}, {2, 1, 4}},
       {},
       all,
       all},
  };
  // Each case read whole, and streamed from its result tables as a large table is.
  for (const std::size_t most_rows_read_whole : {kMostRowsReadWhole, std::size_t{0}})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.label + (most_rows_read_whole == 0 ? ", streamed" : ""));
      // A limit of 0 makes even a table of one row too large to be read whole, so the small cases
      // go through the streamed script as well. It has to be set before extract_PCA_data and
      // write_runfile_PCA. Both ways must give the same plots and the same messages.
      set_most_rows_read_whole(most_rows_read_whole);
      // Each case gets its own directory, so mkdir RESULTS starts from nothing and the plots
      // listed below cannot come from an earlier case.
      ScratchDir dir;
      c.build();
      run_program("mkdir RESULTS");
      std::string steady, sensitivity;
      // parameter_count follows the network that was just built, so the lines can only be made
      // after c.build().
      for (const auto& row : c.steady) steady += steady_state_row(parameter_count(), row);
      for (const auto& row : c.sensitivity) sensitivity += sensitivity_row(parameter_count(), row);
      write_file("RESULTS/SteadyState.dat", steady);
      write_file("RESULTS/Sensitivity.dat", sensitivity);
      extract_PCA_data();
      write_runfile_PCA();
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      execute_PCA();
      cleanup_PCA();
      EXPECT_TRUE(report_PCA());
      const std::string out = testing::internal::GetCapturedStdout();
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
      std::string lines = "* Run principal component analysis (PCA) *\n  executing PCA module \n";
      for (const std::string& line : c.skip_lines) lines += "  -> " + line + "\n";
      EXPECT_EQ(out, lines + "  -> done\n\n");
      EXPECT_EQ(list_dir("RESULTS/PCA_SteadyState"), c.steady_plots);
      EXPECT_EQ(list_dir("RESULTS/PCA_Sensitivity"), c.sensitivity_plots);
      for (const char* name : {"PCA_SteadyState", "PCA_Sensitivity"}) {
        for (const std::string& png : list_dir(std::string("RESULTS/") + name))
          EXPECT_GT(png_size(std::string("RESULTS/") + name + "/" + png).first, 0u) << png;
        // A plot that the data do not allow is no failure: R still ends with status 0, even for a
        // table from which it draws nothing.
        EXPECT_EQ(read_file(std::string("module_PCA/") + name + "/R_exit_status"), "0\n");
        // A table read whole leaves its PCA.dat beside the script, while a streamed one has no
        // copy on disk. The exception is an empty sensitivity table, which keeps its PCA.dat even
        // with the limit at 0, as it has no row beyond that limit.
        EXPECT_EQ(file_exists(std::string("module_PCA/") + name + "/PCA.dat"),
                  most_rows_read_whole != 0 ||
                      (name == std::string("PCA_Sensitivity") && c.sensitivity.empty()))
            << name;
      }
    }
  // The limit is global and the loop ends with it at 0. The checks in the loop are all EXPECT,
  // which do not leave the test, so this line is reached even after one has failed.
  set_most_rows_read_whole(kMostRowsReadWhole);
}

// R itself failing stays a fault of the module: here it cannot write its first plot, whose
// name a directory holds.
TEST(PCAModule, AnRThatCannotWriteLeavesTheModuleIncomplete) {
  ScratchDir dir;
  build_example_network();
  write_result_files(40);
  extract_PCA_data();
  write_runfile_PCA();
  // This comes after write_runfile_PCA, which sets up the analysis directory, and before
  // execute_PCA, so that R meets the directory when it opens the file.
  mkdir("module_PCA/PCA_SteadyState/histogram.png", 0755);
  testing::internal::CaptureStdout();
  execute_PCA();
  cleanup_PCA();
  EXPECT_FALSE(report_PCA());
  const std::string out = testing::internal::GetCapturedStdout();
  // The histogram is the first plot the script draws, and the error there ends R with status 1, so
  // all five plots are missing and are named in the order of drawing.
  EXPECT_NE(out.find("  -> incomplete: the analysis of SteadyState ended with status 1 and did "
                     "not write histogram.png scores.png biplot.png loadings.png loadings-hc.png"),
            std::string::npos)
      << out;
  // A failure of R must not be reported as a limit of the data. The sensitivity analysis runs on
  // its own, so its plots are still filed, as the next check shows.
  EXPECT_EQ(out.find("skipped"), std::string::npos) << out;
  EXPECT_EQ(list_dir("RESULTS/PCA_Sensitivity"), plot_files());
}

// Stand-in launchers: the steady-state one outlasts the sensitivity one, and records whether
// the sensitivity one started while it was running.
void install_stand_in_launchers() {
  mkdir("module_PCA", 0755);
  mkdir("module_PCA/PCA_SteadyState", 0755);
  mkdir("module_PCA/PCA_Sensitivity", 0755);
  // The loop waits for the other launcher's file for up to 300 × 0.1 = 30 seconds, so a run that
  // starts this launcher alone and waits for it ends with together=no and does not hang. The
  // further second of sleep makes it the last to finish. The files are written to the directory
  // the launchers are started from, as these scripts do not change directory.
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
  // The file is written at the very end of the slower launcher, so finding it here shows that
  // execute_PCA waited for that one too. The path in it is $0, which shows that the launcher was
  // called by its path from the working directory.
  EXPECT_EQ(read_file("steady_state_done"), "module_PCA/PCA_SteadyState/run_PCA.sh together=yes\n");
  EXPECT_EQ(read_file("sensitivity_done"), "module_PCA/PCA_Sensitivity/run_PCA.sh\n");
  EXPECT_EQ(out, "* Run principal component analysis (PCA) *\n  executing PCA module \n");
  // Each launcher's exit status is kept for the module's check.
  EXPECT_EQ(read_file("module_PCA/PCA_SteadyState/R_exit_status"), "0\n");
  EXPECT_EQ(read_file("module_PCA/PCA_Sensitivity/R_exit_status"), "0\n");
}

}  // namespace
