// The solver the build compiled, which reads its network at start, against the solver generated
// for the network and compiled as a run compiles it (real g++ and GSL): on networks of every
// shape a node's equation takes, both write the same bytes for every set of the screen, the
// list of unsettled sets included. A network file it cannot use stops it before any set.
#include "steadystate/prebuilt_solver.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "network/tables.h"
#include "runner/shell.h"
#include "steadystate/compile_check.h"
#include "steadystate/param_blocks.h"
#include "steadystate/solver_check.h"
#include "steadystate/solver_run.h"
#include "steadystate/solver_source.h"
#include "testing/helpers.h"
#include "testing/network_builder.h"
#include "testing/steady_state_module.h"

namespace {

std::vector<TestParam> link_params(std::vector<double> alpha, std::vector<double> gamma,
                                   std::vector<double> eta) {
  return {{"alpha", alpha}, {"gamma", gamma}, {"eta", eta}};
}

std::vector<TestParam> node_params(std::vector<double> beta, std::vector<double> delta) {
  return {{"beta", beta}, {"delta", delta}};
}

void one_node() {
  clear_test_network();
  // Decay constants from 0.1 to 20, and slow ones still changing at t = 5000.
  add_test_node("A", node_params({0.1, 4, 6.4}, {0.1, 1.5, 20}));
  add_test_node("S", node_params({1, 2, 1}, {0.0001, 3, 0.0009}));
}

void toggle_switch() {
  clear_test_network();
  add_test_node("A", node_params({0.001, 10, 0.01}, {1, 2, 1}));
  add_test_node("B", node_params({0.001, 10, 0.001}, {1, 2, 1}));
  add_test_link("A", '-', "B", link_params({1, 2, 8}, {0.1, 3, 0.9}, {2.5, 2, 2.5}));
  add_test_link("B", '-', "A", link_params({4, 2, 4}, {0.3, 3, 0.9}, {2, 1.25, 3.125}));
}

void repressilator() {
  clear_test_network();
  add_test_node("A", node_params({2, 2, 4}, {0.5, 2, 1}));
  for (const char* node : {"B", "C"}) add_test_node(node, node_params({2, 2, 2}, {1, 2, 1}));
  // Cycling to tmax for the stronger and steeper repressions.
  add_test_link("A", '-', "B", link_params({1, 2, 4}, {0.5, 2, 0.5}, {2, 2, 8}));
  add_test_link("B", '-', "C", link_params({4, 2, 4}, {0.5, 2, 0.5}, {4, 1.5, 6}));
  add_test_link("C", '-', "A", link_params({4, 2, 4}, {0.5, 2, 0.5}, {4, 2, 4}));
}

// Two nodes that activate themselves and repress each other, a third that both inhibit, and a
// node without links.
void four_nodes() {
  clear_test_network();
  add_test_node("A", node_params({0.05, 4, 0.8}, {0.2, 25, 5}));
  add_test_node("B", node_params({0.05, 2, 0.05}, {1, 2, 1}));
  add_test_node("C", node_params({1, 2, 1}, {0.3, 10, 3}));
  add_test_node("D", node_params({0.4, 2, 0.4}, {0.1, 200, 20}));
  add_test_link("A", '+', "A", link_params({1, 4, 4}, {1, 2, 1}, {2.5, 2, 2.5}));
  add_test_link("B", '+', "B", link_params({2, 2, 2}, {0.5, 2, 0.5}, {3, 2, 3}));
  add_test_link("A", '-', "B", link_params({1, 3, 3}, {1, 2, 1}, {2, 2, 2}));
  add_test_link("B", '-', "A", link_params({1, 2, 1}, {1, 2, 1}, {1.5, 2, 3}));
  add_test_link("A", '-', "C", link_params({1, 2, 1}, {0.5, 2, 0.5}, {1, 2, 1}));
  add_test_link("B", '-', "C", link_params({2, 2, 2}, {1, 2, 1}, {2.5, 2, 2.5}));
  add_test_link("C", '+', "A", link_params({0.5, 2, 0.5}, {2, 2, 2}, {1, 2, 1}));
}

struct NetworkCase {
  const char* name;
  void (*build)();
  bool unsettled;  // some set does not settle by tmax
  bool checked_in_module;
};

const NetworkCase kNetworks[] = {
    {"one node and a slow one", one_node, true, true},
    {"toggle switch", toggle_switch, false, true},
    {"repressilator", repressilator, true, true},
    {"four nodes", four_nodes, true, true},
    // decays to 24.3 (sets that blow up), a self-loop, non-integer exponents, every row ending
    {"row endings", build_row_endings_screen, true, false},
    {"self-activating toggle", build_self_activating_toggle_screen, false, false},
    {"example", build_example_network, false, true},
};

// What a solver wrote for the block in a directory of its own.
struct Solved {
  std::string lines, unsettled;
  bool has_unsettled = false;
};

Solved solve_in(const std::string& dir, const std::string& solver, const std::string& block) {
  const RunResult run = run_program("cd " + shell_quote(dir) + " && timeout 300 " +
                                    shell_quote(solver) + " " + shell_quote(block));
  EXPECT_EQ(run.status, 0) << solver << ": " << run.err;
  EXPECT_EQ(run.err, "") << solver;
  Solved solved;
  solved.lines = run.out;
  solved.has_unsettled = file_exists(dir + "/uncomplete_runs.par");
  if (solved.has_unsettled) solved.unsettled = read_file(dir + "/uncomplete_runs.par");
  return solved;
}

class PrebuiltSolver : public testing::Test {
 protected:
  void SetUp() override { setenv("PELMARIN_COMPILE_CACHE", (dir_.path() + "/kept").c_str(), 1); }
  void TearDown() override { setenv("PELMARIN_COMPILE_CACHE", "off", 1); }
  ScratchDir dir_;
};

TEST_F(PrebuiltSolver, WritesTheGeneratedSolversBytesOnEveryNetwork) {
  for (const NetworkCase& network : kNetworks) {
    SCOPED_TRACE(network.name);
    const std::string here = dir_.path() + "/" + std::to_string(&network - kNetworks);
    ASSERT_EQ(run_command("mkdir " + shell_quote(here) + " && cd " + shell_quote(here) +
                          " && mkdir generated_Og generated_O2 prebuilt"),
              0);
    ASSERT_EQ(chdir(here.c_str()), 0);
    network.build();
    number_of_CPUs = 1;
    write_runfile_SSODE();
    write_SSODE_parallel_runfile();
    const std::string block = here + "/ParameterBlock_CPU1";
    const std::int64_t sets = screened_sets();
    ASSERT_EQ(static_cast<std::int64_t>(split_lines(read_file(block)).size()), sets);

    // The generated solver as a small screen and as a large one compile it, both at once.
    write_file("SSODE.cc", ssode_source());
    std::vector<std::pair<int, std::string>> compiles;
    for (const bool optimised : {false, true}) {
      const std::string into = optimised ? "generated_O2" : "generated_Og";
      ASSERT_EQ(run_command("cp SSODE.cc " + into), 0);
      compiles.emplace_back(
          start_command("cd " + into + " && " + solver_compile_command(optimised)), into);
    }
    ASSERT_TRUE(use_prebuilt_SSODE());
    ASSERT_EQ(run_command("mv SSODE " + std::string(kSolverNetworkFile) + " prebuilt"), 0);
    const Solved prebuilt = solve_in(here + "/prebuilt", here + "/prebuilt/SSODE", block);
    EXPECT_EQ(static_cast<std::int64_t>(split_lines(prebuilt.lines).size()), sets);
    EXPECT_EQ(prebuilt.has_unsettled, network.unsettled);
    for (const auto& [pid, into] : compiles) {
      const int status = finish_command(pid);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << into;
      const Solved generated = solve_in(here + "/" + into, here + "/" + into + "/SSODE", block);
      EXPECT_TRUE(generated.lines == prebuilt.lines) << into << ": the lines differ";
      EXPECT_EQ(generated.has_unsettled, prebuilt.has_unsettled) << into;
      EXPECT_TRUE(generated.unsettled == prebuilt.unsettled) << into << ": the lists differ";
    }
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  }
}

// The prebuilt solver reads nothing of a set until its network is whole and within bounds: a
// missing, cut or wrong network file ends it, saying so, before it writes any line.
TEST_F(PrebuiltSolver, RefusesANetworkFileItCannotUse) {
  build_example_network();
  write_file("block", " 1 1 1 0.001 0.001 0.001 1 1 1 1 1 1 1 1 1\n");
  ASSERT_TRUE(use_prebuilt_SSODE());
  const std::string whole = read_file(kSolverNetworkFile);
  ASSERT_EQ(solver_network_text(), whole);
  const RunResult good = run_program("./SSODE block");
  ASSERT_EQ(good.status, 0) << good.err;
  ASSERT_EQ(split_lines(good.out).size(), 1u);

  const std::string expected_error =
      " WARNING ! Could not read the network file : " + std::string(kSolverNetworkFile) + "\n";
  std::string wrong_column = whole;
  replace_once(wrong_column, "\n0 0 9 12\n", "\n0 15 9 12\n");  // column 15 of 15
  std::string more_terms = whole;
  replace_once(more_terms, "3 15 3 0\n", "3 15 4 0\n");
  std::string no_flag = whole;
  replace_once(no_flag, "3 15 3 0\n", "3 15 3 2\n");
  const std::vector<std::pair<const char*, std::string>> faults = {
      {"cut short", whole.substr(0, whole.size() / 2)},
      {"a column past the parameters", wrong_column},
      {"terms the nodes do not take", more_terms},
      {"a circuit flag that is neither 0 nor 1", no_flag},
      {"a word after the network", whole + "more\n"},
      {"no node", "0 15 0\n"},
      {"empty", ""},
  };
  for (const auto& [fault, text] : faults) {
    write_file(kSolverNetworkFile, text);
    const RunResult run = run_program("./SSODE block");
    EXPECT_EQ(run.status, 124) << fault;
    EXPECT_EQ(run.out, "") << fault;
    EXPECT_EQ(run.err, expected_error) << fault;
  }
  ASSERT_EQ(std::remove(kSolverNetworkFile), 0);
  const RunResult missing = run_program("./SSODE block");
  EXPECT_EQ(missing.status, 124);
  EXPECT_EQ(missing.err, expected_error);
}

// A screen of few sets a process runs the prebuilt solver; one of many, its own.
TEST_F(PrebuiltSolver, ASmallScreenRunsItAndALargeOneCompilesItsOwn) {
  clear_test_network();
  add_test_node("A", node_params({1, 2, 512}, {1, 2, 1}));  // 10 sets
  number_of_CPUs = 1;
  EXPECT_TRUE(prebuilt_solver_pays());
  // 10 x 10^4 x 10^4 sets
  add_test_node("B", node_params({1, 1.001, 1.001 * 22025}, {1, 1.0001, 1.0001 * 2.7181}));
  ASSERT_GT(screened_sets(), 100000000);
  EXPECT_FALSE(prebuilt_solver_pays());
  number_of_CPUs = 100000;  // 10^4 sets a process
  EXPECT_TRUE(prebuilt_solver_pays());
}

// Every file of the steady-state module, RESULTS and module_SSODE.
std::vector<std::pair<std::string, std::string>> module_files(const std::string& dir) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const char* folder : {"RESULTS", "module_SSODE"})
    for (const std::string& name : list_dir(dir + "/" + folder))
      files.emplace_back(std::string(folder) + "/" + name,
                         read_file(dir + "/" + folder + "/" + name));
  return files;
}

// The module as the pipeline runs it, the check of the rows and the search for every steady
// state included, with the programs built with Pelmarin and with those compiled for the
// network: every table and every file of the programs' output the same bytes.
TEST_F(PrebuiltSolver, TheModuleWritesTheSameFilesWithTheCheckAndTheSearchBuiltWithPelmarin) {
  for (const NetworkCase& network : kNetworks) {
    // The builders' screens of some 2,000 sets each take minutes of the search.
    if (!network.checked_in_module) continue;
    SCOPED_TRACE(network.name);
    std::vector<std::pair<std::string, std::string>> files[2];
    for (const bool prebuilt : {true, false}) {
      const std::string here = dir_.path() + "/" + std::to_string(&network - kNetworks) +
                               (prebuilt ? "-prebuilt" : "-compiled");
      ASSERT_EQ(run_command("mkdir " + shell_quote(here)), 0);
      ASSERT_EQ(chdir(here.c_str()), 0);
      setenv("PELMARIN_COMPILE_CACHE", prebuilt ? (dir_.path() + "/kept").c_str() : "off", 1);
      network.build();
      number_of_CPUs = 2;
      run_module_and_search(4);
      files[prebuilt] = module_files(here);
      const std::vector<std::string> programs =
          split_lines(run_program("cd module_SSODE && ls SSODE SSCHECK STATES 2>/dev/null").out);
      EXPECT_GE(programs.size(), 2u);
      for (const std::string& program : programs) {
        const bool has_network_file = file_exists("module_SSODE/" + program + "_network.txt");
        EXPECT_EQ(has_network_file, prebuilt) << program;
      }
    }
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    std::vector<std::pair<std::string, std::string>> outputs[2];
    for (const bool prebuilt : {true, false})
      for (const auto& [name, bytes] : files[prebuilt]) {
        const bool program_or_network =
            name.find(".cc") != std::string::npos ||
            name.find("_network.txt") != std::string::npos || name == "module_SSODE/SSODE" ||
            name == "module_SSODE/SSCHECK" || name == "module_SSODE/STATES";
        if (!program_or_network) outputs[prebuilt].emplace_back(name, bytes);
      }
    ASSERT_EQ(outputs[0].size(), outputs[1].size());
    EXPECT_GT(outputs[0].size(), 6u);
    for (std::size_t k = 0; k < outputs[0].size(); ++k) {
      EXPECT_EQ(outputs[1][k].first, outputs[0][k].first);
      EXPECT_TRUE(outputs[1][k].second == outputs[0][k].second) << outputs[0][k].first;
    }
  }
}

}  // namespace
