// The compile step of write_SSODE with the real g++ and GSL: the warning
// whenever the compiler writes anything, and the files it leaves.
#include "steadystate/compile_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "network/tables.h"
#include "steadystate/solver_source.h"
#include "testing/helpers.h"
#include "testing/network_builder.h"

namespace {

std::string warning(const std::string& command) {
  return "\nWARNING: Problems with GSL library or with the compiler flags.\n"
         "This needs to be working properly: \n" +
         command + "\n\n";
}

TEST(CompileCheck, WarnsWheneverTheCompilerWritesAnything) {
  struct Case {
    const char* name;
    std::string command;  // str_compile_GSL
    bool complains;
    bool built;  // SSODE exists afterwards
  };
  const Case cases[] = {
      {"clean build", "g++ -o SSODE SSODE.cc  -lgsl -lgslcblas -lm", false, true},
      // func's unused arguments draw warnings; the solver is built all the same.
      {"warnings only", "g++ -Wall -Wextra -o SSODE SSODE.cc  -lgsl -lgslcblas -lm", true, true},
      {"missing library", "g++ -o SSODE SSODE.cc  -lno_such_library", true, false},
      {"another command on the error stream", "sh -c 'echo one complaint >&2'", true, false},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    build_example_network();
    str_compile_GSL = c.command;
    testing::internal::CaptureStdout();
    write_SSODE();
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(console, c.complains ? warning(c.command) : "") << c.name;
    EXPECT_EQ(file_exists("compiler_complains"), c.complains) << c.name;
    if (c.complains) {
      EXPECT_NE(read_file("compiler_complains"), "") << c.name;
    }
    EXPECT_FALSE(file_exists("tmp_compiler_complains")) << c.name;
    EXPECT_EQ(file_exists("SSODE"), c.built) << c.name;
  }
}

// The solver kept for a network serves every screen of it: the listing of the ranges is all
// that differs between their sources, and the compiled programs are the same bytes.
TEST(SolverKeyText, SameForOtherRangesOfTheSameNetworkAndOnlyThen) {
  const auto screen = [](const std::vector<double>& beta_a, const std::vector<double>& eta) {
    clear_test_network();
    const std::vector<double> one{1, 2, 1};
    add_test_node("A", {{"beta", beta_a}, {"delta", {0.1, 1.5, 20}}});
    add_test_node("B", {{"beta", {0.001, 2, 0.001}}, {"delta", one}});
    add_test_link("A", '+', "B", {{"alpha", one}, {"gamma", one}, {"eta", eta}});
    add_test_link("B", '-', "A", {{"alpha", one}, {"gamma", one}, {"eta", one}});
    return ssode_source();
  };
  const std::string first = screen({0.001, 2, 0.1}, {1, 2, 1});
  const std::string second = screen({0.5, 1.1, 7.25}, {1.5, 1.3, 3.7});
  ASSERT_NE(first, second);
  EXPECT_EQ(solver_key_text(first), solver_key_text(second));
  const std::string key = solver_key_text(first);
  EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), std::count(key.begin(), key.end(), '\n'));

  // Each compiled as SSODE.cc, as a run compiles it: the file name is in the program.
  ScratchDir dir;
  for (const auto& [name, text] : {std::pair{"first", first}, std::pair{"second", second}}) {
    const std::string at = std::string(name) + "/";
    run_program("mkdir " + at);
    write_file(at + "SSODE.cc", text);
    const RunResult built = run_program("cd " + at + " && g++ -O2 -fno-math-errno -o SSODE " +
                                        "SSODE.cc -lgsl -lgslcblas -lm 2>&1");
    ASSERT_EQ(built.status, 0) << built.out;
  }
  EXPECT_TRUE(read_file("first/SSODE") == read_file("second/SSODE"));

  // Another network, another link's sign, another name: another key.
  build_example_network();
  const std::string example = ssode_source();
  EXPECT_NE(solver_key_text(example), solver_key_text(first));
  clear_test_network();
  add_test_node("A", {{"beta", {0.001, 2, 0.1}}, {"delta", {0.1, 1.5, 20}}});
  add_test_node("B", {{"beta", {0.001, 2, 0.001}}, {"delta", {1, 2, 1}}});
  add_test_link("A", '+', "B", {{"alpha", {1, 2, 1}}, {"gamma", {1, 2, 1}}, {"eta", {1, 2, 1}}});
  add_test_link("B", '+', "A", {{"alpha", {1, 2, 1}}, {"gamma", {1, 2, 1}}, {"eta", {1, 2, 1}}});
  EXPECT_NE(solver_key_text(ssode_source()), solver_key_text(first));
}

}  // namespace
