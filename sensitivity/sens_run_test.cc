#include "sensitivity/sens_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "network/columns.h"
#include "network/format.h"
#include "network/tables.h"
#include "sensitivity/sens_source.h"
#include "steadystate/param_blocks.h"
#include "steadystate/solver_run.h"
#include "steadystate/solver_source.h"
#include "testing/helpers.h"
#include "testing/network_builder.h"

namespace {

// The run script for the varied parameters of the list "p1,p2,...", on `threads` threads.
std::string expected_run_script(const std::string& indexes, int threads = 1) {
  return R"(#! /bin/bash

# # #  mpirun -np 1 sh SENS_parallel_runfile.sh
threads=)" +
         std::to_string(threads) +
         R"(
cores=$(nproc)
if [ "$cores" -lt "$threads" ]; then threads=$cores; fi

inputName=RESULTS/SteadyState.dat
outputName=RESULTS/Sensitivity.dat
./SENS varied_params.par $inputName )" +
         indexes + " $threads tmp_sensitivity_lengths  >>  $outputName\n\n";
}

const char* const kConsole =
    "* Compute sensitivity analysis *\n"
    "  executing SENS module \n"
    "  -> done\n"
    "\n";

// What the complexity step leaves in counter_sensitivity_threads.
void count_varied_parameters() {
  counter_sensitivity_threads = static_cast<int>(varied_parameter_indexes().size());
}

// A line of the steady-state table as the solver writes it.
std::string steady_state_line(const std::vector<double>& parameters,
                              const std::vector<double>& states) {
  std::string line;
  char number[40];
  for (double value : parameters) {
    std::snprintf(number, sizeof number, " %.9g", value);
    line += number;
  }
  line += " \t ";
  for (double value : states) {
    std::snprintf(number, sizeof number, " %.9g", value);
    line += number;
  }
  return line + "\n";
}

// Runs the module's steps with the table in RESULTS/SteadyState.dat and returns the console
// output of the run, the filing and the report.
std::string run_module_on(const std::string& steady_states) {
  run_program("mkdir RESULTS");
  write_file("RESULTS/SteadyState.dat", steady_states);
  write_SENS();
  write_SENS_parallel_runfile();
  testing::internal::CaptureStdout();
  execute_SENS();
  cleanup_SENS();
  report_SENS();
  return testing::internal::GetCapturedStdout();
}

TEST(SensRunfile, ExampleNetwork) {
  ScratchDir scratch;
  build_example_network();
  write_SENS_parallel_runfile();
  EXPECT_EQ(read_file("SENS_parallel_runfile.sh"), expected_run_script("3"));
  EXPECT_EQ(read_file("varied_params.par"),
            " 1 1 1 0.001 0.001 0.001 1 1 1 1 1 1 1 1 1\n"
            " 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2\n"
            " 1 1 1 0.1 0.001 0.001 1 1 1 1 1 1 1 1 1\n");
}

// The example's links and nodes with alpha_CiB (index 2) and gamma_BaC (index 10) varied.
void build_network_varying_2_and_10() {
  clear_test_network();
  const std::vector<double> one{1, 2, 1};
  const std::vector<double> low{0.001, 2, 0.001};
  add_test_node("A", {{"beta", low}, {"delta", one}});
  add_test_node("B", {{"beta", {1e-05, 2, 1e-05}}, {"delta", one}});
  add_test_node("C", {{"beta", low}, {"delta", one}});
  add_test_link("A", '+', "B", {{"alpha", one}, {"gamma", one}, {"eta", one}});
  add_test_link("B", '+', "C", {{"alpha", one}, {"gamma", {0.0001, 2, 0.0004}}, {"eta", one}});
  add_test_link("C", '-', "B", {{"alpha", {1, 2, 4}}, {"gamma", one}, {"eta", one}});
  count_varied_parameters();
}

TEST(SensRun, NonConsecutiveIndexesCollectedInIndexOrder) {
  ScratchDir scratch;
  build_network_varying_2_and_10();
  ASSERT_EQ(counter_sensitivity_threads, 2);

  std::string table;
  for (double alpha : {1.0, 2.0, 4.0}) {
    for (double gamma : {0.0001, 0.0002, 0.0004}) {
      const std::vector<double> parameters{1, 1, alpha, 0.001, 1e-05, 0.001, 1, 1,
                                           1, 1, gamma, 1,     1,     1,     1};
      table += steady_state_line(parameters, {alpha, 1000 * gamma, alpha * gamma});
    }
  }
  run_program("mkdir RESULTS");
  write_file("RESULTS/SteadyState.dat", table);
  // Files of the user named like the module's: neither collected nor filed.
  const std::vector<std::vector<std::string>> kept = {
      {"tmp_sensitivities_par_mine", "notes\n"},
      {"tmp_sensitivities_par5", " S[0,5]\t 1\n"},
      {"SENS_paper.txt", "draft\n"},
      {"tmp_x", "x\n"},
  };
  for (const auto& file : kept) write_file(file[0], file[1]);
  write_SENS();
  write_SENS_parallel_runfile();
  EXPECT_EQ(read_file("SENS_parallel_runfile.sh"), expected_run_script("2,10"));
  EXPECT_EQ(read_file("varied_params.par"),
            " 1 1 1 0.001 1e-05 0.001 1 1 1 1 0.0001 1 1 1 1\n"
            " 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2\n"
            " 1 1 4 0.001 1e-05 0.001 1 1 1 1 0.0004 1 1 1 1\n");
  execute_SENS();
  cleanup_SENS();

  // Three groups of three conditions per parameter: six pairs each, index 2 before index 10
  // (as text, 10 would come first).
  const std::vector<std::string> lines = split_lines(read_file("RESULTS/Sensitivity.dat"));
  ASSERT_EQ(lines.size(), 12u);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    SCOPED_TRACE(lines[n]);
    const bool first = n < 6;
    const std::vector<std::string> fields = split_fields(lines[n]);
    ASSERT_EQ(fields.size(), 4u * 3 + 2 * 15 + 1);
    EXPECT_EQ(fields[0], first ? "S[0,2]" : "S[0,10]");
    EXPECT_EQ(std::vector<std::string>(fields.begin() + 4, fields.begin() + 7),
              first ? (std::vector<std::string>{"1", "0", "1"})
                    : (std::vector<std::string>{"0", "1", "1"}));
  }
  // The record: the table's length after the six lines of index 2 and after all twelve.
  std::size_t first = 0;
  for (std::size_t n = 0; n < 6; ++n) first += lines[n].size() + 1;
  EXPECT_EQ(read_file("module_SENS/tmp_sensitivity_lengths"),
            "2 " + std::to_string(first) + "\n10 " +
                std::to_string(read_file("RESULTS/Sensitivity.dat").size()) + "\n");
  EXPECT_EQ(list_dir("module_SENS"),
            (std::vector<std::string>{"SENS", "SENS.cc", "SENS_parallel_runfile.sh",
                                      "tmp_sensitivity_lengths", "varied_params.par"}));
  EXPECT_EQ(list_dir("."), (std::vector<std::string>{"RESULTS", "SENS_paper.txt", "module_SENS",
                                                     "tmp_sensitivities_par5",
                                                     "tmp_sensitivities_par_mine", "tmp_x"}));
  for (const auto& file : kept) EXPECT_EQ(read_file(file[0]), file[1]) << file[0];
}

TEST(SensRun, NothingVariedLeavesAnEmptyResult) {
  ScratchDir scratch;
  build_example_network();
  v3_NODES_PARAMS[0][0] = {0.001, 2, 0.001};
  count_varied_parameters();
  ASSERT_EQ(counter_sensitivity_threads, 0);
  const std::string console = run_module_on(
      steady_state_line({1, 1, 1, 0.001, 0.001, 0.001, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 2, 3}));
  EXPECT_EQ(console, kConsole);
  EXPECT_EQ(read_file("module_SENS/SENS_parallel_runfile.sh"), expected_run_script(""));
  ASSERT_TRUE(file_exists("RESULTS/Sensitivity.dat"));
  EXPECT_EQ(read_file("RESULTS/Sensitivity.dat"), "");
}

// More varied parameters and CPUs than cores: the one process runs on as many threads as the
// host has cores, and as root at all.
TEST(SensRun, MoreVariedParametersThanCores) {
  ScratchDir scratch;
  const int wanted = std::max(20, static_cast<int>(std::thread::hardware_concurrency()) + 1);
  clear_test_network();
  number_of_CPUs = wanted;
  const int nodes = (wanted + 1) / 2;
  for (int i = 0; i < nodes; ++i)
    add_test_node("N" + std::to_string(i), {{"beta", {1, 2, 2}}, {"delta", {1, 2, 2}}});
  count_varied_parameters();
  const int parameters = 2 * nodes;
  ASSERT_EQ(counter_sensitivity_threads, parameters);

  // One condition with every parameter at its start and, for each parameter, one with only that
  // parameter raised: each parameter has exactly one pair.
  std::vector<double> states(nodes);
  std::vector<double> base(parameters, 1.0);
  for (int i = 0; i < nodes; ++i) states[i] = i + 1;
  std::string table = steady_state_line(base, states);
  for (int p = 0; p < parameters; ++p) {
    std::vector<double> raised = base;
    raised[p] = 2;
    std::vector<double> raised_states(nodes);
    for (int i = 0; i < nodes; ++i) raised_states[i] = (i + 1) * (p + 2.0);
    table += steady_state_line(raised, raised_states);
  }
  EXPECT_EQ(run_module_on(table), kConsole);

  const std::vector<std::string> lines = split_lines(read_file("RESULTS/Sensitivity.dat"));
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(parameters));
  for (int p = 0; p < parameters; ++p) {
    const std::vector<std::string> fields = split_fields(lines[p]);
    ASSERT_EQ(fields.size(), 4u * nodes + 2 * parameters + 1) << lines[p];
    EXPECT_EQ(fields[0], "S[0," + std::to_string(p) + "]");
    EXPECT_EQ(fields[nodes + 1], format_double(std::log(p + 2.0) / std::log(2.0)));
  }
}

// The example's steady state for beta_A = a. A = a (decay 1, no incoming link); B and C solve
//   0 = -B + (beta_B + A/(A+1)) / (C+1)   and   0 = -C + beta_C + B/(B+1)
// with beta_B = beta_C = 0.001, found by Newton's method.
std::vector<double> example_steady_state(double a) {
  const double beta = 0.001;
  const double production = beta + a / (a + 1);
  double b = 0.5;
  double c = 0.5;
  for (int iteration = 0; iteration < 50; ++iteration) {
    const double f = -b + production / (c + 1);
    const double g = -c + beta + b / (b + 1);
    const double f_b = -1;
    const double f_c = -production / ((c + 1) * (c + 1));
    const double g_b = 1 / ((b + 1) * (b + 1));
    const double g_c = -1;
    const double det = f_b * g_c - f_c * g_b;
    b -= (f * g_c - f_c * g) / det;
    c -= (f_b * g - g_b * f) / det;
  }
  EXPECT_NEAR(-b + production / (c + 1), 0, 1e-15);
  EXPECT_NEAR(-c + beta + b / (b + 1), 0, 1e-15);
  return {a, b, c};
}

// The example run through the real steady-state module and then the sensitivity module.
TEST(SensModule, ExampleScreen) {
  ScratchDir scratch;
  build_example_network();
  count_varied_parameters();
  number_of_CPUs = 2;
  write_file("resultmap.txt", "\n");  // what the result map step leaves for cleanup_SSODE
  write_runfile_SSODE();
  write_SSODE();
  write_SSODE_parallel_runfile();
  execute_SSODE();
  cleanup_SSODE();
  ASSERT_EQ(split_lines(read_file("RESULTS/SteadyState.dat")).size(), 7u);
  write_SENS();
  write_SENS_parallel_runfile();
  testing::internal::CaptureStdout();
  execute_SENS();
  cleanup_SENS();
  EXPECT_TRUE(report_SENS());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), kConsole);

  // beta_A = 0.001 … 0.064: six pairs of neighbours.
  const std::vector<std::string> lines = split_lines(read_file("RESULTS/Sensitivity.dat"));
  ASSERT_EQ(lines.size(), 6u);
  double x = 0.001;
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    const std::vector<std::string> fields = split_fields(line);
    ASSERT_EQ(fields.size(), 43u);
    EXPECT_EQ(std::vector<std::string>(fields.begin(), fields.begin() + 3),
              (std::vector<std::string>{"S[0,3]", "S[1,3]", "S[2,3]"}));
    // Block 4 starts at field 8 (1-based), block 6 at field 26: beta_A is their fourth value.
    EXPECT_NEAR(std::stod(fields[7 + 3]), x, 1e-12);
    EXPECT_NEAR(std::stod(fields[25 + 3]), 2 * x, 1e-12);
    const std::vector<double> y = example_steady_state(x);
    const std::vector<double> y_next = example_steady_state(2 * x);
    EXPECT_NEAR(std::stod(fields[4]), 1, 1e-4);
    for (int i = 1; i < 3; ++i) {
      const double expected = std::log(y_next[i] / y[i]) / std::log(2.0);
      EXPECT_NEAR(std::stod(fields[4 + i]), expected, 1e-4 * std::fabs(expected)) << "node " << i;
    }
    x *= 2;
  }
  EXPECT_EQ(read_file("module_SENS/tmp_sensitivity_lengths"),
            "3 " + std::to_string(read_file("RESULTS/Sensitivity.dat").size()) + "\n");
  // The table is a grid of plain numbers: its rows are put in order without a sorted copy.
  EXPECT_FALSE(file_exists("module_SENS/tmp_Results_Parameters_SteadyState_sorted_par3.dat"));
}

}  // namespace
