// Whole runs of the built Pelmarin with --sample: the radial design on a Sobol' sequence through
// the real g++, GSL, mpirun and R, its indices against closed forms, a fine grid and an
// independent NumPy/SciPy computation from the run's own tables
// (tests/testdata/sampled_check.py); the refusals of its misuse; a sampled run stopped and
// resumed.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "testing/background_run.h"
#include "testing/binary_test.h"
#include "testing/daemons.h"
#include "testing/helpers.h"

namespace {

// A node without links next to a pair with a constant link: y_X = β/δ, so ln y_X = ln β − ln δ
// with β over [0.01, 100] and δ over [0.1, 10] gives S1_ln = ST_ln = 0.8 and 0.2.
const char kFreeNode[] =
    "{\nX (beta[0.01:10:100];delta[0.1:10:10])\nY (beta[1:2:1];delta[1:2:1])\n"
    "Z (beta[1:2:1];delta[1:2:1])\n}\n[\nY + Z (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\n]\n"
    "CPUs = 10\n";

// A repressilator whose Hill exponents from 1 to 3.5 make some 28 % of the conditions oscillate.
const char kRepressilator[] =
    "{\nA (beta[1:2:1];delta[1:2:1])\nB (beta[1:2:1];delta[1:2:1])\n"
    "C (beta[1:2:1];delta[1:2:1])\n}\n[\n"
    "A - B (alpha[1:2:1];gamma[0.01:2:0.01];eta[1:3.5:3.5])\n"
    "B - C (alpha[1:2:1];gamma[0.01:2:0.01];eta[1:3.5:3.5])\n"
    "C - A (alpha[1:2:1];gamma[0.01:2:0.01];eta[1:3.5:3.5])\n]\nCPUs = 4\n";

// One line of GlobalSensitivity.dat by its columns' names.
using Entry = std::map<std::string, std::string>;

std::map<std::string, Entry> global_table() {
  const std::vector<std::string> lines = split_lines(read_file("RESULTS/GlobalSensitivity.dat"));
  std::map<std::string, Entry> entries;
  if (lines.empty()) return entries;
  std::vector<std::string> names;
  for (std::size_t from = 0;;) {
    const std::size_t tab = lines[0].find('\t', from);
    names.push_back(lines[0].substr(from, tab - from));
    if (tab == std::string::npos) break;
    from = tab + 1;
  }
  for (std::size_t l = 1; l < lines.size(); ++l) {
    const std::vector<std::string> fields = split_fields(lines[l]);
    Entry entry;
    for (std::size_t k = 0; k < names.size() && k < fields.size(); ++k) entry[names[k]] = fields[k];
    entries[fields[0] + " " + fields[1]] = entry;
  }
  return entries;
}

double number(const Entry& entry, const std::string& column) { return std::stod(entry.at(column)); }

class SampledDesign : public BinaryTest {
 protected:
  // The independent check's verdict.
  RunResult check(const std::string& arguments) {
    return run_program(
        "/usr/bin/python3 " +
        shell_quote(std::string(PELMARIN_SOURCE_DIR) + "/tests/testdata/sampled_check.py") + " " +
        arguments);
  }
  RunResult sampled_run(const std::string& args, const char* input) {
    write_file("screen.inp", input);
    return pelmarin(args + " screen.inp", "E\n", "", "timeout 600");
  }
};

const char kGlobalHeader[] =
    "node\tparameter\tconditions\tS1\tS1_conf\tST\tST_conf\tS1_ln\tS1_ln_conf\tST_ln\tST_ln_"
    "conf\tmu_star\tmu\tsigma\n";

// On ten CPUs (the table in the shell's order of the blocks 1, 10, 2, …): the design and the
// indices agree with NumPy and SciPy; the ln-indices lie within their intervals of 0.8 and 0.2,
// sum to 1 within them, and the intervals shrink about as 1/√N from 256 to 4096 points.
TEST_F(SampledDesign, NodeWithoutLinksHasItsClosedFormIndices) {
  std::map<int, std::map<std::string, Entry>> tables;
  for (int points : {256, 4096}) {
    const RunResult run = sampled_run("--sample " + std::to_string(points), kFreeNode);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("*** Screening Complexity Calculation ***\nSampled conditions "
                           "(Sobol', N = " +
                           std::to_string(points) + ", 2 factors) = " + std::to_string(points * 4) +
                           "\nDistributed on 10 CPU cores\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("  executing global sensitivity step \n  -> done\n\n"),
              std::string::npos)
        << run.out;
    const std::string table = read_file("RESULTS/GlobalSensitivity.dat");
    EXPECT_EQ(table.substr(0, table.find('\n') + 1), kGlobalHeader);
    EXPECT_TRUE(file_exists("RESULTS/GlobalSensitivity_ST.png"));
    const RunResult numpy = check(std::to_string(points) + " beta_X=0.01:100 delta_X=0.1:10");
    EXPECT_EQ(numpy.status, 0) << numpy.err;
    EXPECT_EQ(numpy.out, "checked 24 indices, 0 points left out\n") << numpy.err;
    tables[points] = global_table();
    run_program("rm -rf RESULTS module_SSODE module_SENS module_PCA");
  }
  for (int points : {256, 4096}) {
    const Entry& beta = tables[points].at("X beta_X");
    const Entry& delta = tables[points].at("X delta_X");
    for (const auto& [entry, exact] : {std::pair{&beta, 0.8}, std::pair{&delta, 0.2}})
      for (const char* index : {"S1_ln", "ST_ln"}) {
        EXPECT_NEAR(number(*entry, index), exact, number(*entry, std::string(index) + "_conf"))
            << points << " " << entry->at("parameter") << " " << index;
        EXPECT_EQ(entry->at("conditions"), std::to_string(points));
      }
    EXPECT_NEAR(number(beta, "S1_ln") + number(delta, "S1_ln"), 1,
                number(beta, "S1_ln_conf") + number(delta, "S1_ln_conf"))
        << points;
    // Y does not move: its indices are 0.
    EXPECT_EQ(tables[points].at("Y beta_X").at("ST"), "0");
  }
  for (const char* parameter : {"X beta_X", "X delta_X"})
    for (const char* index : {"S1_ln_conf", "ST_ln_conf"}) {
      const double ratio =
          number(tables[256].at(parameter), index) / number(tables[4096].at(parameter), index);
      EXPECT_GT(ratio, 2.5) << parameter << " " << index;  // sqrt(4096 / 256) = 4
      EXPECT_LT(ratio, 6.5) << parameter << " " << index;
    }
}

// With the pair indices: ln y_X = ln β − ln δ has no interaction, S2_ln = 0 within its interval,
// and y = β/δ one that NumPy computes alike from the rows BA_i; the first-order indices are those
// of the same points without the pairs.
TEST_F(SampledDesign, PairIndicesOfTheNodeWithoutLinks) {
  const RunResult first = sampled_run("--sample 1024", kFreeNode);
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  const std::string first_order = read_file("RESULTS/GlobalSensitivity.dat");
  EXPECT_FALSE(file_exists("RESULTS/GlobalSensitivity_pairs.dat"));
  run_program("rm -rf RESULTS module_SSODE module_SENS module_PCA");
  const RunResult run = sampled_run("--sample 1024 --second-order", kFreeNode);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("Sampled conditions (Sobol', N = 1024, 2 factors, second order) = 6144\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(read_file("RESULTS/GlobalSensitivity.dat"), first_order);
  const std::vector<std::string> pairs =
      split_lines(read_file("RESULTS/GlobalSensitivity_pairs.dat"));
  ASSERT_EQ(pairs.size(), 4u);
  EXPECT_EQ(pairs[0], "node\tparameter_1\tparameter_2\tS2\tS2_conf\tS2_ln\tS2_ln_conf");
  const std::vector<std::string> x = split_fields(pairs[1]);
  ASSERT_EQ(x.size(), 7u);
  EXPECT_EQ(x[0] + " " + x[1] + " " + x[2], "X beta_X delta_X");
  EXPECT_NEAR(std::stod(x[5]), 0, std::stod(x[6]));
  EXPECT_GT(std::stod(x[6]), 0);
  const RunResult numpy = check("1024 beta_X=0.01:100 delta_X=0.1:10 --second-order");
  EXPECT_EQ(numpy.status, 0) << numpy.err;
  EXPECT_EQ(numpy.out, "checked 30 indices, 0 points left out\n") << numpy.err;
}

// The same network on a fine grid (20 levels of β_X and γ, 19 of δ_Y) and sampled over the
// same ranges: every sampled ST and ST_ln within its interval, or 0.03, of the grid's.
TEST_F(SampledDesign, FineGridAndSampleAgree) {
  const char input[] =
      "{\nX (beta[0.1:1.274274:10];delta[1:2:1])\nY (beta[0.01:2:0.01];delta[0.5:1.0758:2])\n}\n"
      "[\nX + Y (alpha[1:2:1];gamma[0.1:1.274274:10];eta[2:2:2])\n]\nCPUs = 4\n";
  const RunResult grid = sampled_run("", input);
  ASSERT_EQ(grid.status, 0) << grid.out << grid.err;
  const std::map<std::string, Entry> exact = global_table();
  ASSERT_EQ(exact.at("Y beta_X").at("conditions"), "7600");
  run_program("rm -rf RESULTS module_SSODE module_SENS module_PCA");
  const RunResult sample = sampled_run("--sample 1024", input);
  ASSERT_EQ(sample.status, 0) << sample.out << sample.err;
  const std::map<std::string, Entry> sampled = global_table();
  ASSERT_EQ(sampled.size(), 6u);
  for (const auto& [key, entry] : sampled)
    for (const char* index : {"ST", "ST_ln"}) {
      const double tolerance = std::max(0.03, number(entry, std::string(index) + "_conf"));
      EXPECT_NEAR(number(entry, index), number(exact.at(key), index), tolerance)
          << key << " " << index;
    }
}

// A quarter of the conditions oscillate: the indices use the points left, the step says how
// many it left out, and NumPy agrees with the indices over the same points.
TEST_F(SampledDesign, OscillatingPointsAreLeftOutAndCounted) {
  const RunResult run = sampled_run("--sample 128", kRepressilator);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const RunResult numpy = check("128 eta_AiB=1:3.5 eta_BiC=1:3.5 eta_CiA=1:3.5");
  ASSERT_EQ(numpy.status, 0) << numpy.err;
  // "checked 36 indices, «k» points left out"
  const std::string left_out = numpy.out.substr(
      numpy.out.find(", ") + 2, numpy.out.find(" points") - numpy.out.find(", ") - 2);
  ASSERT_GT(std::stoi(left_out), 0);
  EXPECT_NE(run.out.find("  executing global sensitivity step \n  -> done\n  -> " + left_out +
                         " of 128 sampled points left out of the indices of at least one factor "
                         "(no steady state at A, B or AB_i): the conditions column says how "
                         "many points each index used\n\n"),
            std::string::npos)
      << run.out;
  // "row\tstatus\treason", then a line per row.
  const std::vector<std::string> status = split_lines(read_file("RESULTS/SteadyState_status.dat"));
  ASSERT_EQ(status.size(), 641u);
  long oscillating = 0;
  for (std::size_t l = 1; l < status.size(); ++l)
    oscillating += split_fields(status[l]).at(1) == "oscillation";
  EXPECT_GT(oscillating, 640 / 6);
  EXPECT_LT(oscillating, 640 / 2);
  // The page says which design ran and shows the bars with their intervals beside the heatmaps.
  const std::string page = read_file("RESULTS/report.html");
  EXPECT_NE(page.find("<dt>Design</dt><dd>the sampled design (Sobol&#39;, N = 128)</dd>"),
            std::string::npos);
  EXPECT_NE(page.find("640 conditions of the sampled design"), std::string::npos);
  const std::size_t bars = page.find("with their 95 % bootstrap intervals");
  ASSERT_NE(bars, std::string::npos);
  EXPECT_NE(page.rfind("data:image/png;base64,", bars), std::string::npos);
  const auto [width, height] = png_size("RESULTS/GlobalSensitivity_bars.png");
  EXPECT_GE(width, 640u);
  EXPECT_GE(height, 3 * 240u);
  for (const auto& [key, entry] : global_table()) {
    EXPECT_LT(std::stoi(entry.at("conditions")), 128) << key;
    EXPECT_GE(std::stoi(entry.at("conditions")), 2) << key;
  }
}

// A symmetric toggle switch whose twins A and B are constant, and a reporter C of A whose
// decay and activation are the factors: every condition's trajectory from zero ends on the
// saddle between the two mirrored states. Each is said as an unstable point, not as a solver
// out of time; every point is left out of the indices, which are nan; the tables load in
// pandas and R as they are, and the two stable states of each row are the closed form's:
// A = 3/(1+B²) and B = 3/(1+A²) off the diagonal give A + B = 3 and A·B = 1, and C settles
// at (0.1 + α·A^1.5/(A^1.5 + 1))/δ_C.
TEST_F(SampledDesign, TwinsOnTheirSaddleAreUnstablePointsWithBothStatesListed) {
  const char twins[] =
      "{\nA (beta[1];delta[1])\nB (delta[1];beta[1])\nC (beta[0.1];delta[0.1:2:20])\n}\n[\n"
      "A - B (alpha[3];gamma[1];eta[2])\nB - A (alpha[3];gamma[1];eta[2])\n"
      "A + C (alpha[1:2:4];gamma[1];eta[1.5])\n]\nCPUs = 3\n";
  const RunResult run = sampled_run("--sample 8", twins);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("\nSteady states: 0 settled by the first pass, 0 solved again, 32 "
                         "without a steady state (RESULTS/SteadyState_status.dat)\n\nWARNING: "
                         "There are certain parameter sets whose trajectory from zero reaches no "
                         "stable steady state: 32 of them end on an unstable point "
                         "(RESULTS/SteadyState_status.dat says which).\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("reasonable time"), std::string::npos) << run.out;
  const std::string list = read_file("uncomplete_runs.par");
  EXPECT_EQ(list.find("tmax and time step (h) in the header file"), std::string::npos) << list;
  EXPECT_NE(list.find("Steady state not reached: 32 of these parameter sets end on an unstable "
                      "point (RESULTS/SteadyState_status.dat gives each set's outcome). A set on "
                      "an unstable point has no stable steady state there: no tmax or time step "
                      "(h) makes it one.\n"),
            std::string::npos)
      << list;
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 7 + 32) << list;
  EXPECT_NE(run.out.find("  -> 8 of 8 sampled points left out of the indices"), std::string::npos)
      << run.out;
  const RunResult tables = run_program(
      "/usr/bin/python3 - <<'EOF'\n"
      "import numpy as np, pandas as pd\n"
      "st = pd.read_csv('RESULTS/SteadyState_status.dat', sep='\\t')\n"
      "assert st.shape == (32, 3), st.shape\n"
      "assert list(st.row) == list(range(1, 33))\n"
      "assert set(st.status) == {'unstable-point'}, set(st.status)\n"
      "d = pd.read_csv('RESULTS/SampleDesign.dat', sep='\\t')\n"
      "s = pd.read_csv('RESULTS/SteadyState_states.dat', sep='\\t')\n"
      "assert s.shape == (64, 5), s.shape\n"
      "low, high = (3 - 5 ** 0.5) / 2, (3 + 5 ** 0.5) / 2\n"
      "for r, states in s.groupby('row'):\n"
      "    x = d[d.row == r].iloc[0]\n"
      "    assert list(states.state) == [1, 2]\n"
      "    got = sorted(zip(states.A, states.B, states.C))\n"
      "    for (a, b, c), want in zip(got, [low, high]):\n"
      "        assert abs(a - want) < 1e-6 * want and abs(a * b - 1) < 1e-6, (r, a, b)\n"
      "        ca = (0.1 + x.alpha_AaC * a ** 1.5 / (a ** 1.5 + 1)) / x.delta_C\n"
      "        assert abs(c - ca) < 1e-6 * ca, (r, c, ca)\n"
      "g = pd.read_csv('RESULTS/GlobalSensitivity.dat', sep='\\t')\n"
      "assert g.shape == (6, 14) and (g.conditions == 0).all()\n"
      "assert g.drop(columns=['node', 'parameter', 'conditions']).isna().all().all()\n"
      "print('ok')\n"
      "EOF\n");
  EXPECT_EQ(tables.out, "ok\n") << tables.err;
  const RunResult r = run_program(
      "Rscript -e 'st <- read.delim(\"RESULTS/SteadyState_status.dat\"); "
      "s <- read.delim(\"RESULTS/SteadyState_states.dat\"); "
      "d <- read.delim(\"RESULTS/SampleDesign.dat\"); "
      "cat(dim(st), dim(s), dim(d), unique(st$status), range(table(s$row)), \"\\n\")'");
  EXPECT_EQ(r.out, "32 3 64 5 32 5 unstable-point 2 2 \n") << r.err;
}

// Twelve nodes in a ring of activations and inhibitions with four chords, 40 factors (every
// node's β and δ, α and γ of eight links), 256 points: 10,752 conditions end to end on 8 CPUs,
// every index recomputed by NumPy.
TEST_F(SampledDesign, FortyFactorsOnTwelveNodes) {
  std::string input = "{\n";
  std::string factors;
  for (int n = 1; n <= 12; ++n) {
    input += "N" + std::to_string(n) + " (beta[0.1:10:10];delta[0.5:2:2])\n";
    factors += " beta_N" + std::to_string(n) + "=0.1:10 delta_N" + std::to_string(n) + "=0.5:2";
  }
  input += "}\n[\n";
  for (int n = 1; n <= 16; ++n) {
    const int source = n <= 12 ? n : (n - 12) * 3, target = n <= 12 ? n % 12 + 1 : source + 6;
    const bool activation = n % 3 != 0;
    const std::string link =
        "N" + std::to_string(source) + (activation ? "a" : "i") + "N" + std::to_string(target);
    const bool varied = n <= 8;
    input += "N" + std::to_string(source) + (activation ? " + " : " - ") + "N" +
             std::to_string(target) +
             (varied ? " (alpha[0.5:2:2];gamma[0.1:10:10]" : " (alpha[1:2:1];gamma[1:2:1]") +
             ";eta[2:2:2])\n";
    if (varied) factors += " alpha_" + link + "=0.5:2 gamma_" + link + "=0.1:10";
  }
  input += "]\nCPUs = 8\n";
  const RunResult run = sampled_run("--sample 256", input.c_str());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("Sampled conditions (Sobol', N = 256, 40 factors) = 10752\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(split_lines(read_file("RESULTS/SteadyState.dat")).size(), 10752u);
  EXPECT_EQ(split_lines(read_file("RESULTS/GlobalSensitivity.dat")).size(), 1u + 12 * 40);
  // The factors in column order: the links' α, the nodes' β, the nodes' δ, the links' γ.
  std::vector<std::string> names =
      split_fields(split_lines(read_file("RESULTS/SampleDesign.dat"))[0]);
  ASSERT_EQ(names.size(), 43u);
  std::string ordered;
  for (std::size_t k = 3; k < names.size(); ++k) {
    const std::size_t at = factors.find(" " + names[k] + "=");
    ASSERT_NE(at, std::string::npos) << names[k];
    ordered += factors.substr(at, factors.find(' ', at + 1) - at);
  }
  const RunResult numpy = check("256" + ordered);
  EXPECT_EQ(numpy.status, 0) << numpy.err;
  EXPECT_EQ(numpy.out.rfind("checked 1920 indices, ", 0), 0u) << numpy.out << numpy.err;
}

// A misuse is refused before anything is written, each with its reason.
TEST_F(SampledDesign, MisuseIsRefusedAndWritesNothing) {
  write_file("screen.inp", kFreeNode);
  write_file("constant.inp",
             "{\nX (beta[1:2:1];delta[1:2:1])\nY (beta[1:2:1];delta[1:2:1])\n}\n[\n"
             "X + Y (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\n]\nCPUs = 2\n");
  struct Case {
    const char* args;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"--sample 1000 screen.inp", 64, "--sample needs a power of two"},
      {"--sample 0 screen.inp", 64, "--sample needs a power of two"},
      {"--sample 4 screen.inp", 64, "--sample needs a power of two"},
      {"--sample=many screen.inp", 64, "--sample needs a power of two"},
      {"--sample screen.inp", 64, "--sample needs a power of two"},
      {"--sample 64", 64, "--sample needs an input file"},
      {"--second-order screen.inp", 64, "--second-order needs --sample N"},
      {"--sample 64 constant.inp", 64,
       "---> --sample needs a parameter whose range has more "
       "than one level"},
  };
  const std::string before = run_program("ls -A").out;
  for (const Case& c : cases) {
    const RunResult run = pelmarin(c.args, "E\n");
    EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.out << run.err;
    EXPECT_NE((run.out + run.err).find(c.says), std::string::npos) << c.args << "\n"
                                                                   << run.out << run.err;
    EXPECT_EQ(run_program("ls -A").out, before) << c.args;
  }
}

// A sampled run killed with all its programs halfway through the solver and resumed gives the
// results of a run never stopped, byte for byte: the design, the tables and the intervals of the
// fixed seed. A resume with another design than the stopped run's is refused and changes
// nothing, in both directions.
TEST_F(SampledDesign, StoppedAndResumedGivesTheSameResults) {
  write_file("screen.inp", kRepressilator);
  const RunResult whole = pelmarin("--sample 512 screen.inp", "E\n", "", "timeout 600");
  ASSERT_EQ(whole.status, 0) << whole.out << whole.err;
  std::map<std::string, std::string> expected;
  for (const std::string& path :
       split_lines(run_program("find RESULTS -type f ! -name report.html").out))
    expected[path] = read_file(path);
  ASSERT_GE(expected.size(), 10u);
  run_program("rm -rf RESULTS module_SSODE module_SENS module_PCA");

  const auto solved = [] {
    long lines = 0;
    for (int k = 1; k <= 4; ++k) {
      const std::string path = "results_CPU" + std::to_string(k);
      if (file_exists(path)) lines += static_cast<long>(split_lines(read_file(path)).size());
    }
    return lines;
  };
  {
    BackgroundPelmarin run(viewer_path_, "--sample 512 screen.inp", "stopped", "", true);
    run.answer("E\n");
    // Stopped in the solver, or in a later stage where a loaded machine let the solver end
    // between two looks: the marker is there either way, and the resume must give the same files.
    ASSERT_TRUE(wait_until(
        [&] {
          return solved() >= 512 * 5 / 3 || run.out().find("Steady states:") != std::string::npos;
        },
        300))
        << run.out();
    run.kill_session(SIGKILL);
    run.wait(60);
  }
  ASSERT_TRUE(file_exists("tmp_interrupted_run"));
  const std::string stopped = run_program(
                                  "find . -type f ! -name '*.out' ! -name '*.err' "
                                  "! -name .pelmarin.lock -exec sha256sum {} + | sort")
                                  .out;
  for (const auto& [args, says] :
       {std::pair{"--resume screen.inp",
                  "---> The run here was stopped on the sampled design "
                  "(Sobol', N = 512), not the grid: nothing resumed. "
                  "Resume with --sample 512, or run without --resume"},
        std::pair{"--resume --sample 256 screen.inp",
                  "---> The run here was stopped on the sampled design (Sobol', N = 512), not "
                  "the sampled design (Sobol', N = 256): nothing resumed"}}) {
    const RunResult refused = pelmarin(args);
    EXPECT_EQ(refused.status, 76) << args << refused.out << refused.err;
    EXPECT_NE(refused.out.find(says), std::string::npos) << refused.out;
    EXPECT_EQ(run_program("find . -type f ! -name '*.out' ! -name '*.err' ! -name .pelmarin.lock "
                          "-exec sha256sum {} + | sort")
                  .out,
              stopped)
        << args;
  }
  const RunResult resumed = pelmarin("--resume --sample 512 screen.inp", "", "", "timeout 600");
  ASSERT_EQ(resumed.status, 0) << resumed.out << resumed.err;
  EXPECT_NE(resumed.out.find("---> Resuming: "), std::string::npos) << resumed.out;
  std::map<std::string, std::string> got;
  for (const std::string& path :
       split_lines(run_program("find RESULTS -type f ! -name report.html").out))
    got[path] = read_file(path);
  for (const auto& [path, bytes] : expected) {
    const auto found = got.find(path);
    EXPECT_TRUE(found != got.end() && found->second == bytes) << path << " differs";
  }
  EXPECT_EQ(got.size(), expected.size());

  // A grid run stopped is not resumed as a sample.
  run_program("rm -rf RESULTS module_SSODE module_SENS module_PCA");
  {
    BackgroundPelmarin run(viewer_path_, "screen.inp", "grid", "", true);
    run.answer("E\n");
    ASSERT_TRUE(wait_until(
        [&] {
          return file_exists("tmp_interrupted_run") &&
                 read_file("tmp_interrupted_run").find("\nstarts ") != std::string::npos;
        },
        300))
        << run.out();
    run.kill_session(SIGKILL);
    run.wait(60);
  }
  const std::string grid_stopped = run_program(
                                       "find . -type f ! -name '*.out' ! -name '*.err' "
                                       "! -name .pelmarin.lock -exec sha256sum {} + | sort")
                                       .out;
  const RunResult refused = pelmarin("--resume --sample 512 screen.inp");
  EXPECT_EQ(refused.status, 76) << refused.out << refused.err;
  EXPECT_NE(refused.out.find("---> The run here was stopped on the grid, not the sampled design "
                             "(Sobol', N = 512): nothing resumed. Resume without --sample, or "
                             "run without --resume to start over"),
            std::string::npos)
      << refused.out;
  EXPECT_EQ(run_program("find . -type f ! -name '*.out' ! -name '*.err' ! -name .pelmarin.lock "
                        "-exec sha256sum {} + | sort")
                .out,
            grid_stopped);
}

}  // namespace
