// SSCHECK.cc: its network-dependent lines, and the real g++ with GSL on it.
#include "steadystate/rowcheck_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "network/tables.h"
#include "steadystate/compile_check.h"
#include "steadystate/param_blocks.h"
#include "steadystate/rowcheck_run.h"
#include "steadystate/solver_check.h"
#include "steadystate/solver_run.h"
#include "steadystate/solver_source.h"
#include "steadystate/states_run.h"
#include "steadystate/states_source.h"
#include "testing/helpers.h"
#include "testing/network_builder.h"
#include "testing/steady_state_module.h"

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

// Every file under the working directory (the programs SSCHECK and STATES
// left out) and its bytes, with the console under "console".
using Files = std::map<std::string, std::string>;
Files files_below(const std::string& console) {
  Files files = {{"console", console}};
  for (const std::string& name :
       split_lines(run_program("find . -type f ! -name SSCHECK ! -name STATES | sort").out))
    files[name] = read_file(name);
  return files;
}

// The check of the rows and the search for every steady state as the
// pipeline runs them, on the solver's results in `solved`, with SSCHECK and
// STATES compiled by the commands of a small (light optimisation) or a large
// screen (-O2): what they leave in a directory of their own.
Files check_and_search(const std::string& solved, bool optimised) {
  ScratchDir dir;
  EXPECT_EQ(run_program("cp -a " + shell_quote(solved) + "/. .").status, 0);
  write_file("SSCHECK.cc", sscheck_source());
  write_file("STATES.cc", states_source());
  for (const std::string& compile :
       {rowcheck_compile_command(optimised), states_compile_command(optimised)}) {
    const RunResult run = run_program(compile + " 2>&1");
    EXPECT_EQ(run.status, 0) << compile << "\n" << run.out;
  }
  testing::internal::CaptureStdout();
  EXPECT_TRUE(recheck_SSODE(check_steady_states()));
  find_every_steady_state(kDefaultStarts);
  const std::string console = testing::internal::GetCapturedStdout();
  for (const char* program : {"module_SSODE/SSCHECK", "module_SSODE/STATES"})
    EXPECT_TRUE(file_exists(program)) << program;
  return files_below(console);
}

// A small screen's programs (-Og) and a large screen's (-O2) write the same
// bytes: every file of RESULTS, the check's verdicts and the search's
// outputs of every process, on screens holding every way a row ends
// (settled, solved again, blow-ups, oscillations, not converged) and
// multistable toggle switches, with the search from every start. One screen a
// case, so that CTest runs them side by side.
struct ScreenCase {
  const char* name;
  void (*build)();
  std::vector<std::string> ways;  // statuses the screen must hold
  int multistable;                // at least this many rows with two or more states
};

void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.name; }

class SmallAndLargeScreens : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(SmallAndLargeScreens, ProgramsWriteTheSameFiles) {
  const ScreenCase& c = GetParam();
  ScratchDir solved;
  c.build();
  ASSERT_LT(screened_sets(), kOptimisedRowCheckFromSets);
  ASSERT_LT(screened_sets(), kOptimisedStatesFromSets);
  number_of_CPUs = 8;  // the slowest rows (not converged, oscillating) spread out
  testing::internal::CaptureStdout();
  solve_as_the_pipeline_does();
  testing::internal::GetCapturedStdout();
  // The solver of a small screen (-Og) and of a large one (-O2): the same bytes on every block.
  {
    ScratchDir light_solver;
    ASSERT_EQ(run_program("cp " + shell_quote(solved.path()) + "/module_SSODE/SSODE.cc .").status,
              0);
    for (const bool optimised : {false, true}) {
      const RunResult compile = run_program(solver_compile_command(optimised) + " 2>&1");
      ASSERT_EQ(compile.status, 0) << compile.out;
      for (int block = 1; block <= number_of_CPUs; ++block) {
        const std::string k = std::to_string(block);
        EXPECT_EQ(run_program("./SSODE " + shell_quote(solved.path()) +
                              "/module_SSODE/ParameterBlock_CPU" + k + " | cmp - " +
                              shell_quote(solved.path()) + "/module_SSODE/results_CPU" + k)
                      .status,
                  0)
            << "block " << k << (optimised ? ", -O2" : ", -Og");
      }
    }
  }

  const Files light = check_and_search(solved.path(), false);
  const Files optimised = check_and_search(solved.path(), true);
  std::vector<std::string> names, optimised_names;
  for (const auto& [name, bytes] : light) names.push_back(name);
  for (const auto& [name, bytes] : optimised) optimised_names.push_back(name);
  EXPECT_EQ(names, optimised_names);
  for (const auto& [name, bytes] : light) {
    const auto other = optimised.find(name);
    EXPECT_TRUE(other != optimised.end() && other->second == bytes) << name << " differs";
  }
  for (const char* name : {"./RESULTS/SteadyState.dat", "./RESULTS/SteadyState_status.dat",
                           "./RESULTS/SteadyState_states.dat", "./RESULTS/Oscillations.dat",
                           "./module_SSODE/checked_CPU8", "./module_SSODE/states_CPU8"})
    EXPECT_EQ(light.count(name), 1u) << name;

  // the screen holds what it is meant to
  std::map<std::string, int> ways;
  for (const std::string& status : split_lines(light.at("./RESULTS/SteadyState_status.dat")))
    if (status.find('\t') != std::string::npos)
      ways[status.substr(status.find('\t') + 1, status.rfind('\t') - status.find('\t') - 1)]++;
  for (const std::string& way : c.ways) EXPECT_GT(ways[way], 0) << way;
  // a row's second state makes it multistable
  int multistable = 0;
  for (const std::string& line : split_lines(light.at("./RESULTS/SteadyState_states.dat")))
    multistable += line.find("\t2\t") == line.find('\t');
  EXPECT_GE(multistable, c.multistable);
  for (const auto& way : ways) std::cout << "  " << way.first << ": " << way.second << "\n";
  std::cout << "  multistable: " << multistable << "\n";
}

INSTANTIATE_TEST_SUITE_P(
    RowCheckSource, SmallAndLargeScreens,
    ::testing::Values(ScreenCase{"row_endings",
                                 build_row_endings_screen,
                                 {"settled", "solved-again", "oscillation", "not-converged"},
                                 1},
                      ScreenCase{"self_activating_toggle_switch",
                                 build_self_activating_toggle_screen,
                                 {"settled"},
                                 1000}),
    [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

// A screen of 9,999 sets compiles the check and the search with -Og, one of
// 10,000 with -O2, when the network has a positive circuit; without one the
// check is compiled with -O2 from 100,000 sets. The compiler is the real g++,
// reached through a script first on PATH that notes its arguments.
TEST(RowCheckSource, TheScreensSizeChoosesTheCompile) {
  struct Case {
    const char* program;
    std::int64_t sets;
    std::function<void()> compile;
    char self_link;  // '+': a positive circuit, '-': none
    const char* level;
  };
  const std::function<void()> check = [] { write_SSCHECK(); };
  const std::function<void()> search = [] {
    start_STATES();
    finish_STATES();
  };
  const std::vector<Case> cases = {
      {"SSCHECK", kOptimisedRowCheckFromSets - 1, check, '+', "-Og"},
      {"SSCHECK", kOptimisedRowCheckFromSets, check, '+', "-O2"},
      {"SSCHECK", kOptimisedRowCheckFromSets, check, '-', "-Og"},
      {"SSCHECK", kOptimisedPlainRowCheckFromSets - 1, check, '-', "-Og"},
      {"SSCHECK", kOptimisedPlainRowCheckFromSets, check, '-', "-O2"},
      {"STATES", kOptimisedStatesFromSets - 1, search, '+', "-Og"},
      {"STATES", kOptimisedStatesFromSets, search, '+', "-O2"},
  };
  const std::string compiler = run_program("command -v g++").out;
  ASSERT_FALSE(compiler.empty());
  setenv("PELMARIN_COMPILE_CACHE", "off", 1);  // every case compiles: the same text twice too
  const std::string path = std::getenv("PATH");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " on " + std::to_string(c.sets) + " sets, A " +
                 c.self_link + " A");
    ScratchDir dir;
    run_program("mkdir bin");
    write_file("bin/g++", "#!/bin/sh\necho \"$@\" >> " + shell_quote(dir.path() + "/arguments") +
                              "\nexec " + compiler.substr(0, compiler.size() - 1) + " \"$@\"\n");
    run_program("chmod +x bin/g++");
    // one node activating or inhibiting itself, beta taking every value of 1.00001^k
    clear_test_network();
    const double step = 1.00001;
    add_test_node("A", {{"beta", {1, step, std::pow(step, c.sets - 1) * std::sqrt(step)}},
                        {"delta", {1, 2, 1}}});
    add_test_link("A", c.self_link, "A",
                  {{"alpha", {4, 2, 4}}, {"gamma", {1, 2, 1}}, {"eta", {2, 2, 2}}});
    ASSERT_EQ(screened_sets(), c.sets);
    setenv("PATH", (dir.path() + "/bin:" + path).c_str(), 1);
    c.compile();
    setenv("PATH", path.c_str(), 1);
    const std::vector<std::string> arguments = split_fields(read_file("arguments"));
    EXPECT_EQ(std::count(arguments.begin(), arguments.end(), c.level), 1) << read_file("arguments");
    EXPECT_TRUE(file_exists(c.program));
  }
}

}  // namespace
