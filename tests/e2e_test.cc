// Whole runs of the built Pelmarin in a scratch directory, against the real
// awk, g++, GSL, mpirun, R and neato; only the image viewer is a stand-in.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "testing/background_run.h"
#include "testing/binary_test.h"
#include "testing/console_text.h"
#include "testing/expected_text.h"
#include "testing/helpers.h"

namespace {

// What the example network on one CPU prints before it reads the answer: the listing, the
// count of conditions and the prompt.
std::string listing() { return expected_text("tests/testdata/listing.expected"); }

const std::vector<std::string> kModuleLines = {
    "---> Job launched, calculating...",
    "",
    "* Calculate steady-state activities *",
    "  executing SSODE module ",
    "  -> done",
    "",
    "* Compute sensitivity analysis *",
    "  executing SENS module ",
    "  -> done",
    "",
    "  executing global sensitivity step ",
    "  -> done",
    "",
    "* Run principal component analysis (PCA) *",
    "  executing PCA module ",
    "  -> done",
    "",
};

const char kFinished[] =
    "---> Finished: the run is complete (status 0); its page is RESULTS/report.html\n";

// The console of a run in a directory that holds an earlier run's RESULTS: the question says
// that E replaces them.
std::string replacing(const std::string& console) {
  std::string text = console;
  const std::size_t prompt = text.find("---------------------\n");
  if (prompt != std::string::npos)
    text.insert(prompt,
                "---> E replaces the RESULTS of the earlier run here (<date>) and its module_ "
                "directories; R keeps them\n\n");
  return text;
}

class EndToEnd : public BinaryTest {
 protected:
  void write_example() { ASSERT_EQ(pelmarin("").status, 0); }
};

TEST_F(EndToEnd, WithoutArgumentWritesTheSameStarterFilesTwice) {
  const RunResult first = pelmarin("");
  ASSERT_EQ(first.status, 0);
  const std::string example = read_file("example_input.inp");
  const std::string manual = read_file("README.txt");
  EXPECT_NE(first.out.find("                         Pelmarin             \n"), std::string::npos);
  EXPECT_EQ(list_dir("."), (std::vector<std::string>{"README.txt", "example_input.inp"}));

  const RunResult second = pelmarin("");
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out, first.out);
  EXPECT_EQ(read_file("example_input.inp"), example);
  EXPECT_EQ(read_file("README.txt"), manual);
}

TEST_F(EndToEnd, HelpAndVersion) {
  for (const char* flag : {"--help", "-h"}) {
    const RunResult help = pelmarin(flag);
    EXPECT_EQ(help.status, 0) << flag;
    EXPECT_NE(help.out.find("Usage: Pelmarin [INPUT_FILE]"), std::string::npos) << flag;
    EXPECT_NE(help.out.find("       Pelmarin --cpus N INPUT_FILE\n"), std::string::npos) << flag;
    EXPECT_NE(help.out.find("64 bad command-line usage"), std::string::npos) << flag;
  }
  // Every status of the README's table is in the usage text.
  const RunResult help = pelmarin("--help");
  const std::string readme = read_file(std::string(PELMARIN_SOURCE_DIR) + "/README.md");
  const std::string table = readme.substr(readme.find("## Exit statuses"));
  std::size_t statuses = 0;
  for (const std::string& row : split_lines(table)) {
    if (row.rfind("| ", 0) != 0 || row.size() < 3 || row[2] < '0' || row[2] > '9') continue;
    std::string numbers = row.substr(2, row.find(" |", 2) - 2);
    for (std::size_t at = 0; at < numbers.size();) {
      const std::size_t end = numbers.find(", ", at);
      const std::string status = numbers.substr(at, end - at);
      ++statuses;
      EXPECT_NE(help.out.find(status), std::string::npos) << status;
      at = end == std::string::npos ? numbers.size() : end + 2;
    }
  }
  EXPECT_GE(statuses, 20u);
  const RunResult version = pelmarin("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("Pelmarin ", 0), 0u);
  EXPECT_TRUE(list_dir(".").empty());
}

// Answers that stop the run: the listing, the complexity, the prompt, the
// diagram and the result map are there, no module ran.
TEST_F(EndToEnd, AnswersThatDoNotExecute) {
  write_example();
  struct Case {
    std::string input;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"R\n", 103, "---> Modify the input file and re-run"},
      {"r\n", 103, "---> Modify the input file and re-run"},
      {"x\n", 47, "---> No valid answer, exiting"},
      {"EE\n", 47, "---> No valid answer, exiting"},
      {"Execute\n", 47, "---> No valid answer, exiting"},
      {"", 47, "---> No valid answer, exiting"},
  };
  // The programs are probed while the question waits: a run that ends at it leaves no probe
  // running and nothing in TMPDIR.
  std::string tmp = run_program("mktemp -d").out;
  tmp.pop_back();
  for (const Case& c : cases) {
    const RunResult run = pelmarin("example_input.inp", c.input, "TMPDIR=" + shell_quote(tmp));
    EXPECT_EQ(run.status, c.status) << c.input;
    EXPECT_EQ(normalised_console(run.out), listing() + c.message + "\n\n") << c.input;
    EXPECT_EQ(list_dir("."),
              (std::vector<std::string>{"README.txt", "example_input.inp", "graphviz_network.dot",
                                        "graphviz_network.svg", "resultmap.txt"}))
        << c.input;
    EXPECT_TRUE(processes_in(".").empty()) << c.input;
    EXPECT_EQ(list_dir(tmp), std::vector<std::string>{}) << c.input;
  }
  run_program("rm -rf " + shell_quote(tmp));
  // The diagram is rendered by the real neato and shown once per run.
  EXPECT_NE(read_file("graphviz_network.svg").find("<svg"), std::string::npos);
  std::string calls;
  for (std::size_t i = 0; i < cases.size(); ++i) calls += "graphviz_network.svg\n";
  EXPECT_EQ(viewer_log(), calls);
}

// A second input file is a usage error, said on standard error before anything is read.
TEST_F(EndToEnd, ASecondInputFileIsAUsageError) {
  write_example();
  write_file("other.inp", "{\n}\n");
  const RunResult run = pelmarin("--cpus 2 example_input.inp other.inp", "E\n");
  EXPECT_EQ(run.status, 64);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "Pelmarin: one input file at a time, not example_input.inp and other.inp\n"
            "Usage: Pelmarin [--cpus N] INPUT_FILE (Pelmarin --help tells more)\n");
  EXPECT_EQ(list_dir("."),
            (std::vector<std::string>{"README.txt", "example_input.inp", "other.inp"}));
}

// The listing with another CPU count, as --cpus shows it.
std::string listing_with_cpus(int cpus) {
  std::vector<std::string> lines = split_lines(listing());
  for (std::string& line : lines)
    if (line == "Distributed on 1 CPU cores")
      line = "Distributed on " + std::to_string(cpus) + " CPU cores";
    else if (line == "Sensitivity analysis threads using 1 CPU cores")
      line = "Sensitivity analysis threads using " + std::to_string(cpus) +
             " CPU cores for 1 varied parameter";
    else if (line.rfind("Estimated time on 1 CPU cores", 0) == 0)
      line.replace(0, 29, "Estimated time on " + std::to_string(cpus) + " CPU cores");
  return join_lines(lines);
}

// A misused --cpus stops before anything is read or written, on standard error.
TEST_F(EndToEnd, CpusOptionMisusedIsAUsageError) {
  write_example();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"example_input.inp --cpus", "--cpus needs a number of CPU cores, for example --cpus 4"},
      {"--cpus 0 example_input.inp", "not \"0\""},
      {"--cpus -4 example_input.inp", "not \"-4\""},
      {"--cpus=four example_input.inp", "not \"four\""},
      {"--cpus 2.5 example_input.inp", "not \"2.5\""},
      {"--cpus 99999999999 example_input.inp", "not \"99999999999\""},
      {"--cpus 4", "--cpus needs an input file to run"},
      {"--cpus 4 no_such_file.inp --cpus x", "not \"x\""},
  };
  for (const auto& [args, message] : cases) {
    const RunResult run = pelmarin(args, "E\n");
    EXPECT_EQ(run.status, 64) << args;
    EXPECT_EQ(run.out, "") << args;
    EXPECT_EQ(run.err.rfind("Pelmarin: --cpus needs ", 0), 0u) << args << "\n" << run.err;
    EXPECT_NE(run.err.find(message +
                           "\nUsage: Pelmarin --cpus N INPUT_FILE (Pelmarin --help tells more)\n"),
              std::string::npos)
        << args << "\n"
        << run.err;
  }
  EXPECT_EQ(list_dir("."), (std::vector<std::string>{"README.txt", "example_input.inp"}));
  EXPECT_EQ(viewer_log(), "");
}

// A misused --states stops before anything is read or written, with the same status.
TEST_F(EndToEnd, StatesOptionMisusedIsAUsageError) {
  write_example();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"example_input.inp --states",
       "--states needs a number of start points, for example --states 16"},
      {"--states -1 example_input.inp", "not \"-1\""},
      {"--states=some example_input.inp", "not \"some\""},
      {"--states 65537 example_input.inp", "not \"65537\""},
      {"--cpus 2 --states 4", "--states needs an input file to run"},
  };
  for (const auto& [args, message] : cases) {
    const RunResult run = pelmarin(args, "E\n");
    EXPECT_EQ(run.status, 64) << args;
    EXPECT_EQ(run.out, "") << args;
    EXPECT_EQ(run.err.rfind("Pelmarin: --states needs ", 0), 0u) << args << "\n" << run.err;
    EXPECT_NE(
        run.err.find(message +
                     "\nUsage: Pelmarin --states K INPUT_FILE (Pelmarin --help tells more)\n"),
        std::string::npos)
        << args << "\n"
        << run.err;
  }
  EXPECT_EQ(list_dir("."), (std::vector<std::string>{"README.txt", "example_input.inp"}));
  // a good count is taken and the run asks as always
  const RunResult asked = pelmarin("--states 0 example_input.inp", "r\n");
  EXPECT_EQ(asked.status, 103);
}

// Wherever it stands on the command line, --cpus replaces the file's CPUs line
// in the listing; an input error is still the input's.
TEST_F(EndToEnd, CpusOptionChangesTheListing) {
  write_example();
  for (const std::string& args :
       {std::string("--cpus 3 example_input.inp"), std::string("example_input.inp --cpus=3")}) {
    const RunResult run = pelmarin(args, "r\n");
    EXPECT_EQ(run.status, 103) << args;
    EXPECT_EQ(normalised_console(run.out),
              listing_with_cpus(3) + "---> Modify the input file and re-run\n\n")
        << args;
  }
  write_file("negative.inp",
             "{\nA (beta[1:2:1];delta[1:2:1])\n}\n[\nA + A "
             "(alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\n]\nCPUs = -1\n");
  EXPECT_EQ(pelmarin("--cpus 2 negative.inp", "r\n").status, 5);
  EXPECT_EQ(pelmarin("--cpus 2 no_such_file.inp", "r\n").status, 2);
}

std::vector<std::string> pngs() {
  return {"biplot.png", "histogram.png", "loadings-hc.png", "loadings.png", "scores.png"};
}

void expect_complete_results() {
  EXPECT_EQ(list_dir("RESULTS"),
            (std::vector<std::string>{
                "GlobalSensitivity.dat", "GlobalSensitivity_S1.png", "GlobalSensitivity_ST.png",
                "Oscillations.dat", "PCA_Sensitivity", "PCA_SteadyState", "Response_A.png",
                "Response_B.png", "Response_C.png", "Sensitivity.dat", "SteadyState.dat",
                "SteadyState_status.dat", "columns.tsv", "report.html", "resultmap.txt"}));
  EXPECT_EQ(split_lines(read_file("RESULTS/SteadyState.dat")).size(), 7u);
  // Without a positive circuit no search is made (no table of states); no set oscillates.
  EXPECT_EQ(read_file("RESULTS/Oscillations.dat"),
            "row\tperiod\tA_min\tA_max\tB_min\tB_max\tC_min\tC_max\tnote\n");
  EXPECT_EQ(read_file("RESULTS/SteadyState_status.dat"),
            "row\tstatus\treason\n1\tsettled\t\n2\tsettled\t\n3\tsettled\t\n4\tsettled\t\n"
            "5\tsettled\t\n6\tsettled\t\n7\tsettled\t\n");
  EXPECT_EQ(split_lines(read_file("RESULTS/Sensitivity.dat")).size(), 6u);
  for (const char* dir : {"RESULTS/PCA_SteadyState", "RESULTS/PCA_Sensitivity"}) {
    EXPECT_EQ(list_dir(dir), pngs()) << dir;
    for (const std::string& png : pngs()) {
      const uint32_t side = png == "loadings.png" ? 580 : 480;
      EXPECT_EQ(png_size(std::string(dir) + "/" + png), std::make_pair(side, side)) << dir << png;
    }
  }
  EXPECT_EQ(list_dir("module_SSODE"), steady_state_module_files(1));
  for (const char* dir : {"module_PCA/PCA_SteadyState", "module_PCA/PCA_Sensitivity"}) {
    for (const std::string& name : list_dir(dir))
      EXPECT_EQ(name.find(".png"), std::string::npos) << dir << "/" << name;
    for (const char* name : {"PCA.dat", "run_PCA.sh", "runfile_PCA.r"})
      EXPECT_TRUE(file_exists(std::string(dir) + "/" + name)) << dir << "/" << name;
  }
}

TEST_F(EndToEnd, CompleteRunOfTheExample) {
  write_example();
  const RunResult run = pelmarin("example_input.inp", " e \n");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(normalised_console(run.out), listing() + join_lines(kModuleLines) + kFinished);
  EXPECT_EQ(list_dir("."),
            (std::vector<std::string>{"README.txt", "RESULTS", "example_input.inp",
                                      "graphviz_network.dot", "graphviz_network.svg", "module_PCA",
                                      "module_REPORT", "module_SENS", "module_SSODE"}));
  expect_complete_results();
  // The cleaning found nothing to remove, so its count file went with the
  // sensitivity module's temporary files.
  EXPECT_EQ(list_dir("module_SENS"),
            (std::vector<std::string>{"SENS", "SENS.cc", "SENS_parallel_runfile.sh",
                                      "runfile_GlobalSensitivity.r",
                                      "runfile_GlobalSensitivity.r.Rout", "tmp_clean_prev_run",
                                      "tmp_sensitivity_lengths", "varied_params.par"}));
  EXPECT_EQ(list_dir("module_PCA"),
            (std::vector<std::string>{"PCA_Sensitivity", "PCA_SteadyState",
                                      "extract_PCA_data_sens.sh", "extract_PCA_data_ss.sh"}));
  const std::string steady = read_file("RESULTS/SteadyState.dat");
  const std::string sensitivity = read_file("RESULTS/Sensitivity.dat");

  // A second executed run removes the first one's directories and ends with the same results.
  write_file("module_SSODE/left_over", "from the first run\n");
  const RunResult again = pelmarin("example_input.inp", "E\n");
  ASSERT_EQ(again.status, 0) << again.err;
  // The question said that E replaces the first run's results.
  EXPECT_EQ(normalised_console(again.out), replacing(normalised_console(run.out)));
  EXPECT_FALSE(file_exists("module_SSODE/left_over"));
  expect_complete_results();
  EXPECT_EQ(read_file("RESULTS/SteadyState.dat"), steady);
  EXPECT_EQ(read_file("RESULTS/Sensitivity.dat"), sensitivity);
  EXPECT_FALSE(file_exists("module_SENS/tmp_clean_prev_run"));

  // On three CPUs the blocks and the solvers are three, the tables the same.
  const RunResult three = pelmarin("--cpus 3 example_input.inp", "E\n");
  ASSERT_EQ(three.status, 0) << three.err;
  EXPECT_EQ(normalised_console(three.out),
            replacing(listing_with_cpus(3)) + join_lines(kModuleLines) + kFinished);
  EXPECT_EQ(list_dir("module_SSODE"), steady_state_module_files(3));
  for (int block = 1; block <= 3; ++block)
    EXPECT_FALSE(read_file("module_SSODE/results_CPU" + std::to_string(block)).empty()) << block;
  EXPECT_EQ(read_file("RESULTS/SteadyState.dat"), steady);
  EXPECT_EQ(read_file("RESULTS/Sensitivity.dat"), sensitivity);
}

}  // namespace
