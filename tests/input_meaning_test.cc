// An input that means what it says, through the built Pelmarin and the real engines: groups
// read by their parameters' names in any order, unknown and repeated names refused, a link to
// an undeclared node warned of (refused with --strict), one number a constant, a screen that
// cannot run refused before the question, an unknown option refused as usage.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "testing/binary_test.h"
#include "testing/console_text.h"
#include "testing/helpers.h"

namespace {

// Two nodes and three links, each group written as the file gives it; beta_A, delta_A and
// gamma_AaB varied so that a range taken for another parameter changes every table.
std::string network(const std::string& a, const std::string& b, const std::string& ab,
                    const std::string& ba, const std::string& bb, const std::string& extra = "") {
  return "#comment_start#\nTwo nodes\n#comment_end#\n{\nA " + a + "\nB " + b + "\n}\n[\nA + B " +
         ab + "\nB - A " + ba + "\nB + B " + bb + "\n" + extra + "]\nCPUs = 2\n";
}

const std::string kOrdered =
    network("(beta[0.01:2:0.1];delta[0.5:2:2])", "(beta[0.1:2:0.1];delta[1:2:1])",
            "(alpha[1:2:1];gamma[0.5:2:2];eta[1:2:1])", "(alpha[1:2:1];gamma[1:2:1];eta[2:2:2])",
            "(alpha[0.5:2:0.5];gamma[1:2:1];eta[1.5:2:1.5])");

// The tables of a run and its console from the question on, by name.
std::map<std::string, std::string> tables() {
  std::map<std::string, std::string> files;
  for (const char* name :
       {"RESULTS/SteadyState.dat", "RESULTS/Sensitivity.dat", "RESULTS/SteadyState_status.dat",
        "RESULTS/resultmap.txt", "RESULTS/GlobalSensitivity.dat"})
    files[name] = file_exists(name) ? read_file(name) : "(missing)";
  return files;
}

class InputMeaning : public BinaryTest {
 protected:
  // Runs the file answered E in a fresh directory and gives its tables and whole console.
  std::pair<std::map<std::string, std::string>, std::string> executed(const std::string& text) {
    run_program("rm -rf RESULTS module_SSODE module_SENS module_PCA uncomplete_runs.par");
    write_file("in.inp", text);
    const RunResult run = pelmarin("in.inp", "E\n");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    return {tables(), normalised_console(run.out)};
  }
};

// Reordered groups and one-number constants read as the file in the usual order: the same
// listing, the same console and the same tables, byte for byte.
TEST_F(InputMeaning, ReorderedGroupsAndOneNumberConstantsGiveTheSameTables) {
  const auto ordered = executed(kOrdered);
  ASSERT_NE(ordered.first.at("RESULTS/Sensitivity.dat"), "(missing)");
  const struct {
    const char* label;
    std::string text;
  } cases[] = {
      {"every group reordered",
       network("(delta[0.5:2:2];beta[0.01:2:0.1])", "(delta[1:2:1];beta[0.1:2:0.1])",
               "(eta[1:2:1];gamma[0.5:2:2];alpha[1:2:1])", "(gamma[1:2:1];eta[2:2:2];alpha[1:2:1])",
               "(eta[1.5:2:1.5];alpha[0.5:2:0.5];gamma[1:2:1])")},
      {"constants as one number",
       network("(beta[0.01:2:0.1];delta[0.5:2:2])", "(beta[0.1];delta[1])",
               "(alpha[1];gamma[0.5:2:2];eta[1])", "(alpha[1];gamma[1];eta[2])",
               "(alpha[0.5];gamma[1];eta[1.5])")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto run = executed(c.text);
    EXPECT_EQ(run.second, ordered.second);
    for (const auto& [name, bytes] : ordered.first) EXPECT_EQ(run.first.at(name), bytes) << name;
  }
  // The page shows the last level screened, 0.01 * 2^3, not the stop 0.1 the file gives.
  EXPECT_NE(read_file("RESULTS/report.html")
                .find("<tr><td><code>beta_A</code></td><td class=\"number\">0.01</td><td "
                      "class=\"number\">2</td><td class=\"number\">0.08</td>"),
            std::string::npos);
}

// Refused inputs: the status, the message on standard output, and nothing written.
TEST_F(InputMeaning, RefusedBeforeAnythingIsWritten) {
  const struct {
    const char* label;
    std::string text;
    std::string args;
    int status;
    std::string message;
  } cases[] = {
      {"a name that is none of a node's",
       network("(delt[0.5:2:2];beta[0.01:2:0.08])", "(beta[0.1];delta[1])",
               "(alpha[1];gamma[1];eta[1])", "(alpha[1];gamma[1];eta[2])",
               "(alpha[0.5];gamma[1];eta[1.5])"),
       "", 3,
       "\nError ! The parameter name \"delt\" of node A (line 5) is not one of beta, delta.\n\n"},
      {"a node's name in a link",
       network("(beta[0.01];delta[0.5])", "(beta[0.1];delta[1])", "(alpha[1];gamma[1];eta[1])",
               "(alpha[1];delta[1];eta[2])", "(alpha[0.5];gamma[1];eta[1.5])"),
       "", 3,
       "\nError ! The parameter name \"delta\" of reaction B - A (line 10) is not one of alpha, "
       "gamma, eta.\n\n"},
      {"the owner's name glued to the parameter's",
       network("(beta_A[0.01];delta_A[0.5])", "(beta[0.1];delta[1])", "(alpha[1];gamma[1];eta[1])",
               "(alpha[1];gamma[1];eta[2])", "(alpha[0.5];gamma[1];eta[1.5])"),
       "", 3,
       "\nError ! The parameter name \"beta_A\" of node A (line 5) is not one of beta, delta.\n\n"},
      {"the same name twice",
       network("(beta[0.01];delta[0.5])", "(beta[0.1];delta[1])", "(alpha[1];gamma[1];eta[1])",
               "(alpha[1];gamma[1];eta[2])", "(alpha[0.5];alpha[1];eta[1.5])"),
       "", 239,
       "\nError ! The parameter alpha of reaction B + B (line 11) is given twice: give each of "
       "alpha, gamma, eta once.\n\n"},
      {"a typo under --strict",
       network("(beta[0.01];delta[0.5])", "(beta[0.1];delta[1])", "(alpha[1];gamma[1];eta[1])",
               "(alpha[1];gamma[1];eta[2])", "(alpha[0.5];gamma[1];eta[1.5])",
               "A - Bb (alpha[1];gamma[1];eta[2])\n"),
       "--strict ", 123,
       "\nError ! The link A - Bb (line 12) names Bb, which is no declared node (did you mean B?): "
       "with --strict such a link is refused.\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    run_program("rm -f in.inp");
    write_file("in.inp", c.text);
    const RunResult run = pelmarin(c.args + "in.inp", "E\n");
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.message);
    EXPECT_EQ(list_dir("."), std::vector<std::string>{"in.inp"});
  }
}

// A link whose node is misspelt is left out as the format says, but said, with the nearest
// declared name, on the console and on the page.
TEST_F(InputMeaning, ALinkToAnUndeclaredNodeIsWarnedOfWithTheNearestName) {
  const std::string warning =
      "The link Bb - A (line 12) names Bb, which is no declared node (did you mean B?): the link "
      "is left out.";
  write_file("in.inp",
             network("(beta[0.01:2:0.1];delta[0.5])", "(beta[0.1];delta[1])",
                     "(alpha[1];gamma[1];eta[1])", "(alpha[1];gamma[1];eta[2])",
                     "(alpha[0.5];gamma[1];eta[1.5])", "Bb - A (alpha[1];gamma[1];eta[2])\n"));
  const RunResult run = pelmarin("in.inp", "E\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\n\n---> Warning: " + warning +
                         "\n\nPositive circuits: B+B; negative "
                         "circuits: A+B-A\n"),
            std::string::npos)
      << run.out;
  // No such link was made: three links, as the file without it has.
  EXPECT_EQ(run.out.find("BbiA"), std::string::npos);
  EXPECT_EQ(run.out.find("(L3)"), std::string::npos);
  EXPECT_NE(run.out.find("BaB (L2) B ---> B\n"), std::string::npos);
  EXPECT_NE(read_file("RESULTS/report.html").find("<li>" + warning + "</li>"), std::string::npos);
}

// 18 levels of one parameter and 100 of seven others: 1.8e15 conditions, refused after the
// count and before the question, with the numbers and what to do instead.
TEST_F(InputMeaning, AScreenTooLargeIsRefusedBeforeTheQuestion) {
  // Levels 1, 1.1, 1.21, ..., 1.1^(n-1); the stop half a step above the last one.
  const auto levels = [](int n) {
    char range[64];
    std::snprintf(range, sizeof range, "[1:1.1:%.6g]", 1.05 * std::pow(1.1, n - 1));
    return std::string(range);
  };
  const std::string hundred = levels(100);
  write_file("in.inp", "{\nA (beta" + levels(18) + ";delta" + hundred + ")\nB (beta" + hundred +
                           ";delta" + hundred + ")\nC (beta" + hundred + ";delta" + hundred +
                           ")\n}\n[\nA + B (alpha" + hundred + ";gamma" + hundred +
                           ";eta[1])\nB + C (alpha[1];gamma[1];eta[1])\nC - B "
                           "(alpha[1];gamma[1];eta[1])\n]\nCPUs = 1\n");
  const RunResult run = pelmarin("in.inp", "E\n");
  EXPECT_EQ(run.status, 70);
  const std::string out = normalised_console(run.out);
  // 18 * 100^7, and 2^32 - 1 numbers of a block over 15 parameters.
  EXPECT_NE(out.find("Total combination of conditions screened = 1.8e+15\n"), std::string::npos);
  EXPECT_NE(out.find("Estimated time on 1 CPU cores: about <time> (an estimate from <n> sets"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\n---> The screen cannot be enumerated: its 1.8e+15 parameter sets are more "
                     "than the 286331153 that the programs count with 1 CPU cores and 15 "
                     "parameters.\nScreen fewer levels (a larger step or a narrower range, one "
                     "number for a constant), or a sample of the conditions with --sample N.\n"
                     "Nothing was started.\n\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("(E / R)"), std::string::npos);  // no question asked
  EXPECT_EQ(list_dir("."), std::vector<std::string>{"in.inp"});
}

// An unknown option is no file name: a usage error that names it, nothing read or written.
TEST_F(InputMeaning, AnUnknownOptionIsAUsageError) {
  write_file("in.inp", kOrdered);
  for (const char* args : {"--bogus", "--bogus in.inp", "in.inp --bogus", "--cpus 2 -x in.inp"}) {
    SCOPED_TRACE(args);
    const RunResult run = pelmarin(args, "E\n");
    EXPECT_EQ(run.status, 64);
    EXPECT_EQ(run.out, "");
    const std::string option = std::string(args).find("-x") != std::string::npos ? "-x" : "--bogus";
    EXPECT_EQ(run.err, "Pelmarin: unknown option " + option +
                           "\nUsage: Pelmarin [OPTIONS] INPUT_FILE (Pelmarin --help tells more)\n");
    EXPECT_EQ(list_dir("."), std::vector<std::string>{"in.inp"});
  }
}

}  // namespace
