// The whole steady-state module on small networks, against the real awk,
// g++ with GSL and mpirun: run script, launch, warning and collection.
#include "steadystate/solver_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "network/tables.h"
#include "steadystate/param_blocks.h"
#include "steadystate/rowcheck_run.h"
#include "steadystate/solver_source.h"
#include "testing/expected_text.h"
#include "testing/helpers.h"
#include "testing/network_builder.h"
#include "testing/result_tables.h"

namespace {

// Runs the module's steps in the pipeline's order; returns what the run, the filing and the
// report printed.
std::string run_module(const std::function<void()>& after_compile = {}) {
  write_runfile_SSODE();
  write_SSODE();
  if (after_compile) after_compile();
  write_SSODE_parallel_runfile();
  testing::internal::CaptureStdout();
  execute_SSODE();
  cleanup_SSODE();
  report_SSODE();
  return testing::internal::GetCapturedStdout();
}

const std::vector<std::string> kRunLines = {
    "* Calculate steady-state activities *",
    "  executing SSODE module ",
    "  -> done",
    "",
};

// The example network's model (A -> B, B -> C, C -| B), from one steady-state
// line's parameter fields in column order.
struct ExampleModel {
  double alpha[3], beta[3], delta[3], gamma[3], eta[3];

  explicit ExampleModel(const std::vector<double>& p) {
    for (int i = 0; i < 3; ++i) {
      alpha[i] = p[i];
      beta[i] = p[3 + i];
      delta[i] = p[6 + i];
      gamma[i] = p[9 + i];
      eta[i] = p[12 + i];
    }
  }

  double act(int link, double source) const {
    const double s = std::pow(source, eta[link]);
    return alpha[link] * s / (s + std::pow(gamma[link], eta[link]));
  }
  double inh(int link, double source) const {
    const double g = std::pow(gamma[link], eta[link]);
    return alpha[link] * g / (std::pow(source, eta[link]) + g);
  }

  // dX/dt = -delta_X*X + (beta_X + sum of activations) * product of inhibitions
  std::vector<double> f(const std::vector<double>& y) const {
    return {
        -delta[0] * y[0] + beta[0],
        -delta[1] * y[1] + (beta[1] + act(0, y[0])) * inh(2, y[2]),
        -delta[2] * y[2] + (beta[2] + act(1, y[1])),
    };
  }
};

// Newton's method with a central-difference Jacobian and Gaussian elimination.
std::vector<double> newton_root(const ExampleModel& model) {
  std::vector<double> y(3);
  for (int i = 0; i < 3; ++i) y[i] = model.beta[i] / model.delta[i];
  for (int iteration = 0; iteration < 100; ++iteration) {
    const std::vector<double> r = model.f(y);
    double a[3][4];
    for (int j = 0; j < 3; ++j) {
      const double h = 1e-6 * std::max(1e-3, std::fabs(y[j]));
      std::vector<double> up = y, down = y;
      up[j] += h;
      down[j] -= h;
      const std::vector<double> fu = model.f(up), fd = model.f(down);
      for (int i = 0; i < 3; ++i) a[i][j] = (fu[i] - fd[i]) / (2 * h);
    }
    for (int i = 0; i < 3; ++i) a[i][3] = -r[i];
    for (int c = 0; c < 3; ++c) {
      int pivot = c;
      for (int i = c + 1; i < 3; ++i)
        if (std::fabs(a[i][c]) > std::fabs(a[pivot][c])) pivot = i;
      for (int k = 0; k < 4; ++k) std::swap(a[c][k], a[pivot][k]);
      for (int i = 0; i < 3; ++i) {
        if (i == c) continue;
        const double factor = a[i][c] / a[c][c];
        for (int k = c; k < 4; ++k) a[i][k] -= factor * a[c][k];
      }
    }
    double largest_step = 0;
    for (int i = 0; i < 3; ++i) {
      const double step = a[i][3] / a[i][i];
      y[i] += step;
      largest_step = std::max(largest_step, std::fabs(step) / std::fabs(y[i]));
    }
    if (largest_step < 1e-15) break;
  }
  return y;
}

std::vector<double> numbers(const std::vector<std::string>& fields, std::size_t from,
                            std::size_t to) {
  std::vector<double> values;
  for (std::size_t i = from; i < to; ++i) values.push_back(std::stod(fields.at(i)));
  return values;
}

TEST(SteadyStateRun, ExampleNetworkSteadyStates) {
  ScratchDir dir;
  build_example_network();
  write_file("resultmap.txt", "column map\n");
  const std::string console = run_module();

  EXPECT_EQ(console, join_lines(kRunLines));
  EXPECT_EQ(list_dir("."), (std::vector<std::string>{"RESULTS", "module_SSODE"}));
  EXPECT_EQ(list_dir("RESULTS"), (std::vector<std::string>{"SteadyState.dat", "resultmap.txt"}));
  EXPECT_EQ(read_file("RESULTS/resultmap.txt"), "column map\n");
  EXPECT_EQ(list_dir("module_SSODE"),
            (std::vector<std::string>{"ParameterBlock_CPU1", "SSODE", "SSODE.cc",
                                      "SSODE_parallel_runfile.sh", "make_param_blocks.sh",
                                      "results_CPU1"}));
  EXPECT_EQ(
      read_file("module_SSODE/SSODE_parallel_runfile.sh"),
      join_lines({"#! /bin/bash", "", "# # #  mpirun -np #CPU sh OpenMPI_run.sh",
                  "rank=OMPI_COMM_WORLD_RANK", "index=$(($rank + 1))", "",
                  "inputName=\"ParameterBlock_CPU$index\"", "outputName=\"results_CPU$index\"",
                  "./SSODE $inputName > $outputName", ""}));

  const std::vector<std::string> lines = split_lines(read_file("RESULTS/SteadyState.dat"));
  ASSERT_EQ(lines.size(), 7u);
  const char* const beta_a[] = {"0.001", "0.002", "0.004", "0.008", "0.016", "0.032", "0.064"};
  for (std::size_t n = 0; n < lines.size(); ++n) {
    SCOPED_TRACE(lines[n]);
    const std::vector<std::string> fields = split_fields(lines[n]);
    ASSERT_EQ(fields.size(), 18u);
    EXPECT_EQ(fields[3], beta_a[n]);
    const std::vector<double> root = newton_root(ExampleModel(numbers(fields, 0, 15)));
    const std::vector<double> steady = numbers(fields, 15, 18);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(steady[k], root[k], 1e-7 * std::fabs(root[k]));
  }
}

// A grid of more than kStreamedBlocksAbove sets: each solver reads its block's sets from the
// enumeration through a pipe, no block file is written, and the table is the one the solver
// makes of the block files the same script writes (byte for byte); the run's own list of
// unsettled sets is not an earlier run's, and the check counts the table's rows alone. The
// node's steady state is beta/delta.
TEST(SteadyStateRun, StreamedBlocksGiveTheTableOfTheBlockFiles) {
  ScratchDir dir;
  clear_test_network();
  const int values = static_cast<int>(kStreamedBlocksAbove) + 7;
  // Values 1 … 1.0001^(values-1); the stop lies halfway to the next power.
  add_test_node("X", {{"beta", {1, 1.0001, std::pow(1.0001, values - 0.5)}}, {"delta", {2, 2, 2}}});
  number_of_CPUs = 3;
  write_file("resultmap.txt", "column map\n");
  write_file("uncomplete_runs.par", "an earlier run's list\n");
  ASSERT_TRUE(blocks_streamed());
  EXPECT_EQ(run_module(), join_lines(kRunLines));
  EXPECT_EQ(list_dir("module_SSODE"),
            (std::vector<std::string>{"SSODE", "SSODE.cc", "SSODE_parallel_runfile.sh",
                                      "make_param_blocks.sh", "results_CPU1", "results_CPU2",
                                      "results_CPU3"}));
  EXPECT_FALSE(file_exists("uncomplete_runs.par"));
  const std::string table = read_file("RESULTS/SteadyState.dat");
  const std::vector<std::string> lines = split_lines(table);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(values));
  for (std::size_t n = 0; n < lines.size(); n += 9973) {
    const std::vector<std::string> fields = split_fields(lines[n]);
    ASSERT_EQ(fields.size(), 3u) << lines[n];
    const double beta = std::pow(1.0001, static_cast<double>(n));
    EXPECT_NEAR(std::stod(fields[0]), beta, 1e-8 * beta) << lines[n];
    EXPECT_NEAR(std::stod(fields[2]), beta / 2, 1e-7 * beta) << lines[n];
  }
  // The same script's block files, each solved by the same program.
  ASSERT_EQ(run_program("mkdir files && cd files && sh ../module_SSODE/make_param_blocks.sh 2 && "
                        "for k in 1 2 3; do ../module_SSODE/SSODE ParameterBlock_CPU$k; done "
                        "> table")
                .status,
            0);
  EXPECT_TRUE(read_file("files/table") == table);
}

// A node with a tiny decay is still rising when the time limit comes.
TEST(SteadyStateRun, WarnsWhenASetDoesNotSettle) {
  ScratchDir dir;
  build_example_network();
  v3_NODES_PARAMS[0][0] = {0.001, 2, 0.001};
  v3_NODES_PARAMS[0][1] = {1e-5, 1e5, 1.5};  // delta_A = 1e-5, then 1
  number_of_CPUs = 2;
  const std::string first_pass = run_module();
  // The second pass, too, finds it far from its steady state at its time limit.
  testing::internal::CaptureStdout();
  check_steady_states();
  const std::string console = first_pass + testing::internal::GetCapturedStdout();

  std::vector<std::string> expected = kRunLines;
  expected.push_back(
      "Steady states: 1 settled by the first pass, 0 solved again, 1 without a steady state "
      "(RESULTS/SteadyState_status.dat)");
  expected.push_back("");
  for (const std::string& line :
       split_lines(expected_text("steadystate/testdata/unsettled_warning.expected")))
    expected.push_back(line);
  EXPECT_EQ(console, join_lines(expected));
  EXPECT_EQ(list_dir("."),
            (std::vector<std::string>{"RESULTS", "module_SSODE", "uncomplete_runs.par"}));
  EXPECT_EQ(list_dir("RESULTS"),
            (std::vector<std::string>{"SteadyState.dat", "SteadyState_status.dat"}));
  EXPECT_EQ(status_words(), (std::vector<std::string>{"not-converged not-settled", "settled"}));

  const std::vector<std::string> lines = split_lines(read_file("RESULTS/SteadyState.dat"));
  ASSERT_EQ(lines.size(), 2u);
  const std::vector<std::string> unsettled = split_fields(lines[0]);
  const std::vector<std::string> settled = split_fields(lines[1]);
  ASSERT_EQ(unsettled.size(), 18u);
  ASSERT_EQ(settled.size(), 18u);
  EXPECT_EQ(unsettled[6], "1e-05");
  EXPECT_EQ(std::vector<std::string>(unsettled.begin() + 15, unsettled.end()),
            (std::vector<std::string>{"0", "0", "0"}));
  EXPECT_EQ(settled[6], "1");
  EXPECT_EQ(settled[15], "0.001");
}

// More solver processes than sets, and than cores: mpirun must start them
// all, and the processes without a block, which end at once with status 123,
// must not bring down those still working. The solver is held back for a
// second on an existing block so that they do end first.
TEST(SteadyStateRun, MoreProcessesThanSetsAndCores) {
  const int cores = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
  for (int cpus : {10, std::max(32, 2 * cores)}) {
    SCOPED_TRACE(std::to_string(cpus) + " processes");
    ScratchDir dir;
    build_example_network();
    number_of_CPUs = cpus;
    testing::internal::CaptureStderr();
    const std::string console = run_module([] {
      ASSERT_EQ(std::rename("SSODE", "SSODE_compiled"), 0);
      write_file("SSODE", "#!/bin/sh\n[ -f \"$1\" ] && sleep 1\nexec ./SSODE_compiled \"$@\"\n");
      ASSERT_EQ(chmod("SSODE", 0755), 0);
    });

    // The processes without a block say nothing.
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("Could not open"), std::string::npos);
    EXPECT_EQ(console, join_lines(kRunLines));
    const std::vector<std::string> lines = split_lines(read_file("RESULTS/SteadyState.dat"));
    ASSERT_EQ(lines.size(), 7u);
    const char* const beta_a[] = {"0.001", "0.002", "0.004", "0.008", "0.016", "0.032", "0.064"};
    for (std::size_t n = 0; n < lines.size(); ++n) {
      const std::vector<std::string> fields = split_fields(lines[n]);
      ASSERT_EQ(fields.size(), 18u);
      EXPECT_EQ(fields[3], beta_a[n]);
      EXPECT_NE(fields[15], "0");
    }
    // One result file per process, the empty ones included.
    int results = 0;
    for (const std::string& name : list_dir("module_SSODE"))
      results += name.compare(0, 11, "results_CPU") == 0;
    EXPECT_EQ(results, cpus);
  }
}

}  // namespace

namespace {

// Fifteen sets on eleven processes: the table is the results in the order the shell sorts
// their names (1, 10, 11, 2, …), as it always was; a user's file named like a result, or a
// result number beyond this run's processes, is neither collected nor filed.
TEST(SteadyStateRun, CollectsOnlyTheRunsResultsInTheShellsOrder) {
  ScratchDir dir;
  clear_test_network();
  add_test_node("X", {{"beta", {1, 2, 1.5 * 16384}}, {"delta", {1, 2, 1}}});
  number_of_CPUs = 11;
  const std::vector<std::vector<std::string>> kept = {
      {"results_CPU_notes.txt", "notes\n"},
      {"results_CPU12", " 9 9 \t  9\n"},
      {"results_CPU011", " 8 8 \t  8\n"},
  };
  for (const auto& file : kept) write_file(file[0], file[1]);
  write_file("resultmap.txt", "\n");
  run_module();

  std::string expected;
  for (int k : {1, 10, 11, 2, 3, 4, 5, 6, 7, 8, 9})
    expected += read_file("module_SSODE/results_CPU" + std::to_string(k));
  EXPECT_EQ(read_file("RESULTS/SteadyState.dat"), expected);
  EXPECT_EQ(split_lines(expected).size(), 15u);
  std::string in_numeric_order;
  for (int k = 1; k <= 11; ++k)
    in_numeric_order += read_file("module_SSODE/results_CPU" + std::to_string(k));
  EXPECT_NE(expected, in_numeric_order);
  for (const auto& file : kept) EXPECT_EQ(read_file(file[0]), file[1]) << file[0];
  EXPECT_EQ(list_dir("module_SSODE").size(), 11u * 2 + 4);
}

}  // namespace
