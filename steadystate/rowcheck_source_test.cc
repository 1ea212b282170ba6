// SSCHECK.cc: its network-dependent lines, and the real g++ with GSL on it.
#include "steadystate/rowcheck_source.h"

#include <gtest/gtest.h>

#include <string>

#include "network/tables.h"
#include "testing/helpers.h"
#include "testing/network_builder.h"

namespace {

TEST(RowCheckSource, ExampleNetworkLines) {
  build_example_network();
  // B's production holds A's activation and C's inhibition, C's B's activation.
  EXPECT_EQ(sscheck_links(),
            "{0, 1, false, &alpha_AaB, &gamma_AaB, &eta_AaB},\n"
            "{2, 1, true, &alpha_CiB, &gamma_CiB, &eta_CiB},\n"
            "{1, 2, false, &alpha_BaC, &gamma_BaC, &eta_BaC},\n");
  const std::string assignments = sscheck_assignments();
  EXPECT_EQ(
      assignments.rfind("alpha_AaB = param[0];\nalpha_BaC = param[1];\nalpha_CiB = param[2];\n", 0),
      0u);
  EXPECT_NE(assignments.find("\neta_CiB = param[14];\n"), std::string::npos);
  const std::string source = sscheck_source();
  EXPECT_NE(source.find("const std::vector<const double*> basal = {&beta_A, &beta_B, &beta_C};"),
            std::string::npos);
  EXPECT_NE(source.find("const std::vector<const double*> decay = {&delta_A, &delta_B, &delta_C};"),
            std::string::npos);
  EXPECT_NE(source.find("const int N = 3;\nconst int Number_of_Parameters = 15;\n"),
            std::string::npos);
}

// The program's own names live in a namespace of their own, so parameters
// named like them (and like what the C++ library offers) compile and keep
// their values; the compiler has nothing to say.
TEST(RowCheckSource, CompilesCleanlyBesideParametersNamedLikeItsOwn) {
  ScratchDir dir;
  clear_test_network();
  add_test_node("sum", {{"activation", {1, 2, 1}}, {"delta", {1, 2, 1}}});
  add_test_node("value", {{"hill", {1, 2, 1}}, {"eigen", {1, 2, 1}}});
  add_test_node("driver", {{"explicit", {1, 2, 1}}, {"stiff", {1, 2, 1}}});
  add_test_link("sum", '-', "value",
                {{"inhibition", {1, 2, 1}}, {"beta", {1, 2, 1}}, {"small", {1, 2, 1}}});
  write_file("SSCHECK.cc", sscheck_source());
  const RunResult compile =
      run_program("g++ -Wall -Wextra -o SSCHECK SSCHECK.cc -lgsl -lgslcblas -lm 2>&1");
  EXPECT_EQ(compile.status, 0) << compile.out;
  EXPECT_EQ(compile.out, "");
  EXPECT_TRUE(file_exists("SSCHECK"));
}

}  // namespace
