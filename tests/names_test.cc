// Names as the generated programs carry them: the identifiers of their headers
// are refused, names beginning with an underscore run, and names too long for
// the enumeration's command line are refused before anything is written.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "network/header_identifiers.h"
#include "network/tables.h"
#include "sensitivity/sens_source.h"
#include "steadystate/solver_source.h"
#include "testing/binary_test.h"
#include "testing/helpers.h"
#include "testing/network_builder.h"

namespace {

// The headers named by the include lines of a program text.
std::set<std::string> included_headers(const std::string& text) {
  std::set<std::string> headers;
  for (const std::string& line : split_lines(text)) {
    if (line.rfind("#include", 0) != 0) continue;
    const std::size_t open = line.find('<'), close = line.find('>');
    if (open != std::string::npos && close != std::string::npos)
      headers.insert(line.substr(open + 1, close - open - 1));
  }
  return headers;
}

// The list is built from the headers the programs include today.
TEST(HeaderIdentifiers, ListedFromEveryHeaderOfBothGeneratedPrograms) {
  ScratchDir dir;
  build_example_network();
  write_SENS();
  std::set<std::string> included = included_headers(ssode_source());
  for (const std::string& header : included_headers(read_file("SENS.cc"))) included.insert(header);
  std::set<std::string> listed;
  for (const char* const* h = kGeneratedProgramHeaders; *h != nullptr; ++h) listed.insert(*h);
  EXPECT_EQ(listed, included);
  EXPECT_GE(included.size(), 15u);

  std::set<std::string> identifiers;
  for (const char* const* id = kHeaderIdentifiers; *id != nullptr; ++id) identifiers.insert(*id);
  for (const char* declared : {"time_t", "mode_t", "size_t", "R_OK", "LOCK_EX", "O_CREAT",
                               "gsl_odeiv2_step_rk4", "EXIT_SUCCESS", "int32_t", "SEEK_SET"})
    EXPECT_EQ(identifiers.count(declared), 1u) << declared;
  // Only what a composed name could spell.
  for (const std::string& id : identifiers) {
    EXPECT_NE(id.find('_'), std::string::npos) << id;
    EXPECT_NE(id.rfind("__", 0), 0u) << id;
  }
}

using Names = BinaryTest;

const char kLink[] = " (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\n";

// A node _a1 (its parameters beta__a1, delta__a1) and a parameter a_ (a__B) of a group of
// names of the user's own, read by position, run to the end.
TEST_F(Names, LeadingAndDoubledUnderscoresInsideANameRun) {
  write_file("in.inp", std::string("{\n_a1 (beta[0.001:2:0.1];delta[1:2:1])\n") +
                           "B (a_[0.001:2:0.004];d[1:2:1])\nC (beta[0.001:2:0.001];delta[1:2:1])\n"
                           "}\n[\n_a1 + B" +
                           kLink + "B + C" + kLink + "C - B" + kLink + "]\nCPUs = 2\n");
  const RunResult run = pelmarin("in.inp", "E\n");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  for (const char* module : {"SSODE", "SENS", "PCA"})
    EXPECT_NE(run.out.find("  executing " + std::string(module) + " module \n  -> done\n"),
              std::string::npos)
        << module << run.out;
  EXPECT_EQ(split_lines(read_file("RESULTS/SteadyState.dat")).size(), 7u * 3);
  EXPECT_NE(read_file("module_SSODE/SSODE.cc").find("double beta__a1;\n"), std::string::npos);
}

// A name of ten million characters is listed and refused in a few lines: cut after 40
// characters, with its length.
TEST_F(Names, AHugeNameIsCutInTheListingAndTheRefusal) {
  const std::string huge(10000000, 'A');
  const std::string cut = huge.substr(0, 40) + "... (10000000 characters)";
  const std::string cut_beta = "beta_" + huge.substr(0, 35) + "... (10000005 characters)";
  struct Case {
    std::string name, expected;
  };
  const std::vector<Case> cases = {
      {huge, "\n" + cut + " (N0)\n " + cut_beta + " 0.001 2 0.1\n"},
      {huge + "-", "Error ! The node name \"" + huge.substr(0, 40) +
                       "... (10000001 characters)\" is not allowed: "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.substr(0, 60));
    ScratchDir dir;
    write_file("in.inp",
               "{\n" + c.name +
                   " (beta[0.001:2:0.1];delta[1:2:1])\nB (beta[1:2:1];delta[1:2:1])\n}\n[\nB + B" +
                   kLink + "]\n");
    const RunResult run = pelmarin("in.inp", "E\n");
    EXPECT_EQ(run.status, 3);
    EXPECT_LT(run.out.size(), 2000u) << run.out.substr(0, 2000);
    EXPECT_NE(run.out.find(c.expected), std::string::npos) << run.out.substr(0, 2000);
  }
}

TEST_F(Names, RefusedBeforeAnythingIsWritten) {
  struct Case {
    std::string label;
    std::string nodes;
    std::string message;
  };
  const std::string long_name(10000, 'N');
  const std::vector<Case> cases = {
      {"time on node t", "t (time[1:2:1];d[1:2:1])",
       "Error ! The parameter name \"time_t\" is reserved: a header that the generated programs "
       "include declares it."},
      {"R on node OK", "OK (R[1:2:1];d[1:2:1])",
       "Error ! The parameter name \"R_OK\" is reserved: a header that the generated programs "
       "include declares it."},
      // Its 33 appearances in the enumeration's program (19 of the varied beta) exceed one
      // command-line argument.
      {"a node name of 10,000 characters", long_name + " (beta[0.001:2:0.1];delta[1:2:1])",
       "Error ! The names are too long for the command line of the enumeration: its awk program "
       "would take 331"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchDir dir;
    const std::string node = c.nodes.substr(0, c.nodes.find(' '));
    write_file("in.inp", "{\n" + c.nodes + "\nB (beta[1:2:1];delta[1:2:1])\n}\n[\n" + node +
                             " + B" + kLink + "B - " + node + kLink + "]\n");
    const RunResult run = pelmarin("in.inp", "E\n");
    EXPECT_EQ(run.status, 3) << run.out.substr(run.out.size() > 2000 ? run.out.size() - 2000 : 0);
    EXPECT_NE(run.out.find("\n" + c.message), std::string::npos)
        << run.out.substr(run.out.size() > 2000 ? run.out.size() - 2000 : 0);
    EXPECT_EQ(run.out.find("(E / R)"), std::string::npos);
    EXPECT_EQ(list_dir("."), std::vector<std::string>{"in.inp"});
  }
}

}  // namespace
