// The compiled steady-state solver for the example network (real g++ and
// GSL) on small parameter files: its lines, its messages and statuses, and
// the list of unsettled sets shared by concurrent processes.
#include "steadystate/solver_template.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "steadystate/solver_source.h"
#include "testing/expected_text.h"
#include "testing/helpers.h"
#include "testing/network_builder.h"

namespace {

// One parameter set of the example network as a block file line ("%.9f",
// column order: alphas, betas, deltas, gammas, etas), all other values 1 or 0.001.
std::string example_set(double delta_A, double beta_C = 0.001) {
  const std::vector<double> values = {1, 1, 1, 0.001, 0.001, beta_C, delta_A, 1,
                                      1, 1, 1, 1,     1,     1,      1};
  std::string line;
  char number[64];
  for (double v : values) {
    std::snprintf(number, sizeof number, " %.9f", v);
    line += number;
  }
  return line + " \n";
}

// The same set as the solver writes it back (9 significant digits).
std::string written_set(const std::string& delta_A, const std::string& beta_C = "0.001") {
  return " 1 1 1 0.001 0.001 " + beta_C + " " + delta_A + " 1 1 1 1 1 1 1 1";
}

bool starts_with(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

// The header the solver writes above the sets that do not settle in uncomplete_runs.par.
std::string unsettled_header() {
  return expected_text("steadystate/testdata/uncomplete_runs_header.expected");
}

// delta_A = 1: every node settles to the last bit within some 150 steps.
// delta_A = -1: A grows like e^t and overflows; the set blows up.
// delta_A = 1e-4: A relaxes towards beta_A/delta_A with a time constant of
//   10^4, twice the time limit, so it still changes at t = 5000.
// delta_A = 0.006149: A settles to the last bit at step 4901, so exactly 100
//   unchanged steps have been counted when t reaches 5000 (found by scanning
//   delta_A with the counter printed; checked below against the old test).
const char kThresholdDelta[] = "0.006149";

class Solver : public testing::Test {
 protected:
  // The example network's solver, compiled once for all tests.
  static void SetUpTestSuite() {
    build_dir_ = new ScratchDir;
    build_example_network();
    write_SSODE();
    solver_ = build_dir_->path() + "/SSODE";
  }
  static void TearDownTestSuite() {
    delete build_dir_;
    build_dir_ = nullptr;
  }
  // Runs the solver on `arguments` in the test's directory, never for ever.
  static RunResult solve(const std::string& arguments) {
    return run_program("timeout 60 " + shell_quote(solver_) + " " + arguments);
  }

  static ScratchDir* build_dir_;
  static std::string solver_;
  ScratchDir dir_;
};

ScratchDir* Solver::build_dir_ = nullptr;
std::string Solver::solver_;

// The example network's model, written out from its equations.
std::vector<double> example_rates(const std::vector<double>& p, const std::vector<double>& y) {
  const double *alpha = &p[0], *beta = &p[3], *delta = &p[6], *gamma = &p[9], *eta = &p[12];
  auto act = [&](int l, double s) {
    return alpha[l] * std::pow(s, eta[l]) / (std::pow(s, eta[l]) + std::pow(gamma[l], eta[l]));
  };
  auto inh = [&](int l, double s) {
    return alpha[l] * std::pow(gamma[l], eta[l]) /
           (std::pow(s, eta[l]) + std::pow(gamma[l], eta[l]));
  };
  return {-delta[0] * y[0] + beta[0], -delta[1] * y[1] + (beta[1] + act(0, y[0])) * inh(2, y[2]),
          -delta[2] * y[2] + (beta[2] + act(1, y[1]))};
}

std::vector<double> numbers(const std::vector<std::string>& fields) {
  std::vector<double> values;
  for (const std::string& f : fields) values.push_back(std::stod(f));
  return values;
}

TEST_F(Solver, TwoSetsGiveTwoLinesThatSolveTheModel) {
  write_file("block", example_set(1) + example_set(1, 0.002));
  const RunResult run = solve("block");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> lines = split_lines(run.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(starts_with(lines[0], written_set("1") + " \t  ")) << lines[0];
  EXPECT_TRUE(starts_with(lines[1], written_set("1", "0.002") + " \t  ")) << lines[1];
  EXPECT_FALSE(file_exists("uncomplete_runs.par"));

  for (const std::string& line : lines) {
    const std::vector<double> fields = numbers(split_fields(line));
    ASSERT_EQ(fields.size(), 18u);
    const std::vector<double> p(fields.begin(), fields.begin() + 15);
    const std::vector<double> y(fields.begin() + 15, fields.end());
    EXPECT_EQ(y[0], 0.001);  // beta_A / delta_A
    const std::vector<double> f = example_rates(p, y);
    for (int k = 0; k < 3; ++k) {
      EXPECT_GT(y[k], 0) << line;
      // The solver writes 9 significant digits; a wrong term would leave a residual of the
      // order of the decay term itself.
      EXPECT_LT(std::fabs(f[k]), 1e-8 * p[6 + k] * y[k]) << "node " << k << " of " << line;
    }
  }
}

TEST_F(Solver, SetsWithoutASteadyState) {
  struct Case {
    const char* delta_A;
    bool listed;  // in uncomplete_runs.par
  };
  const Case cases[] = {{"-1", false}, {"0.0001", true}, {kThresholdDelta, true}, {"1", false}};
  std::string block, listed;
  for (const Case& c : cases) {
    block += example_set(std::stod(c.delta_A));
    if (c.listed) listed += written_set(c.delta_A) + "\n";
  }
  write_file("block", block);
  const RunResult run = solve("block");
  ASSERT_EQ(run.status, 0);
  const std::vector<std::string> lines = split_lines(run.out);
  ASSERT_EQ(lines.size(), 4u) << run.out;
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(lines[i], written_set(cases[i].delta_A) + " \t  0 0 0") << cases[i].delta_A;
  EXPECT_TRUE(starts_with(lines[3], written_set("1") + " \t  0.001 0.")) << lines[3];
  EXPECT_EQ(read_file("uncomplete_runs.par"), unsettled_header() + listed);
}

// The threshold fixture is the boundary case: with the old strict test
// (counter below the threshold) the set ends without a line end and the next
// set's block continues its line.
TEST_F(Solver, ThresholdFixtureEndedNoLineWithTheStrictTest) {
  std::string source = ssode_source();
  const std::string mended = "counter_stabilizes_values <= Stabilization_threshold";
  ASSERT_NE(source.find(mended), std::string::npos);
  source.replace(source.find(mended), mended.size(),
                 "counter_stabilizes_values < Stabilization_threshold");
  write_file("strict.cc", source);
  ASSERT_EQ(run_program("g++ -o strict strict.cc -lgsl -lgslcblas -lm").status, 0);
  write_file("block", example_set(std::stod(kThresholdDelta)) + example_set(1));
  const RunResult run = run_program("timeout 60 ./strict block");
  const std::vector<std::string> lines = split_lines(run.out);
  ASSERT_EQ(lines.size(), 1u) << run.out;
  EXPECT_TRUE(starts_with(lines[0], written_set(kThresholdDelta) + " \t " + written_set("1")))
      << lines[0];
  EXPECT_FALSE(file_exists("uncomplete_runs.par"));
}

// The solver as it was before it stopped stepping at an unchanged state: the early stop's
// lines taken out again.
std::string solver_stepping_to_the_end() {
  std::string source = ssode_source();
  replace_once(source,
               "// Once a step leaves y unchanged bit for bit, every later step leaves it so too "
               "(the step\n// depends on y alone): those steps are only counted, not computed.\n"
               "bool y_fixed=false;\n",
               "");
  replace_once(source, "while (t < tmax){\nif(!y_fixed){\n", "while (t < tmax){\n");
  replace_once(source, "dydt_in[k] = dydt_out[k];}\n}\n", "dydt_in[k] = dydt_out[k];}\n");
  replace_once(source, "if(sum_delta == 0 && memcmp(y_old, y, sizeof y) == 0){y_fixed=true;}\n",
               "");
  EXPECT_EQ(source.find("y_fixed"), std::string::npos);
  return source;
}

// The same, telling on standard error for every set how it ended: the counter, the time of the
// first unchanged step (-1 for none), the time, the last step's change and the sum of the state.
std::string stepping_solver_that_tells() {
  std::string source = solver_stepping_to_the_end();
  replace_once(source, "double t_enough=0;\n",
               "double t_enough=0;double first_unchanged=-1;double last_change=0;\n");
  replace_once(source, "if(sum_delta == 0){counter_stabilizes_values++;}\n",
               "if(sum_delta == 0){counter_stabilizes_values++;if(first_unchanged<0){"
               "first_unchanged=t;}}last_change=sum_delta;\n");
  replace_once(source, "}// while END\n",
               "}// while END\ncerr<<setprecision(17)<<counter_stabilizes_values<<\" \"<<"
               "first_unchanged<<\" \"<<t<<\" \"<<last_change<<\" \"<<y[0]+y[1]+y[2]<<endl;\n");
  return source;
}

// Parameter sets (column order) as a block file.
std::string block_of(const std::vector<std::vector<double>>& sets) {
  std::string text;
  char number[64];
  for (const std::vector<double>& set : sets) {
    for (double v : set) {
      std::snprintf(number, sizeof number, " %.9g", v);
      text += number;
    }
    text += " \n";
  }
  return text;
}

// Two thousand sets of the example network: decay constants from 0.1 to 20 (beyond about 5.6
// the fixed step blows up, near that edge the state can cycle in its last bits), non-integer
// Hill exponents, and delta_A swept finely where A settles to the last bit just before tmax.
std::vector<std::vector<double>> early_stop_fixture() {
  std::mt19937 random(20261220);
  auto log_uniform = [&](double low, double high) {
    return low * std::pow(high / low, std::uniform_real_distribution<double>(0, 1)(random));
  };
  std::vector<std::vector<double>> sets;
  for (int n = 0; n < 1500; ++n) {
    std::vector<double> set;
    for (int l = 0; l < 3; ++l) set.push_back(log_uniform(0.1, 10));   // alpha
    for (int k = 0; k < 3; ++k) set.push_back(log_uniform(0.001, 1));  // beta
    for (int k = 0; k < 3; ++k) set.push_back(log_uniform(0.1, 20));   // delta
    for (int l = 0; l < 3; ++l) set.push_back(log_uniform(0.01, 10));  // gamma
    for (int l = 0; l < 3; ++l) set.push_back(log_uniform(0.5, 4.5));  // eta
    sets.push_back(set);
  }
  for (int n = 0; n < 400; ++n) {
    std::vector<double> set = {1, 1, 1, 0.001, 0.001, 0.001, 0.0061 + n * 2.5e-7, 1, 1,
                               1, 1, 1, 1,     1,     1};
    sets.push_back(set);
  }
  // A set whose C cycles in its last bits at delta_C = 5.6167, and its neighbours.
  for (int n = 0; n < 100; ++n)
    sets.push_back({2.20757302, 0.599868144, 0.468714419, 0.396150738, 0.745248859, 0.00262678921,
                    0.345059396, 2.79373645, 5.6 + n * 4e-4, 1.38353028, 3.47125126, 0.601591982,
                    0.719309656, 1.53214411, 0.872751111});
  for (double delta_A : {-1.0, -0.01, 1e-4, 1e-3})
    sets.push_back({1, 1, 1, 0.001, 0.001, 0.001, delta_A, 1, 1, 1, 1, 1, 1, 1, 1});
  return sets;
}

// The early stop writes, set by set, what stepping on to the end writes: the same lines and the
// same list of unsettled sets, on a fixture that holds each way a set can end.
TEST_F(Solver, EarlyStopWritesWhatSteppingToTheEndWrites) {
  write_file("stepping.cc", solver_stepping_to_the_end());
  write_file("telling.cc", stepping_solver_that_tells());
  for (const char* program : {"stepping", "telling"})
    ASSERT_EQ(
        run_program(std::string("g++ -o ") + program + " " + program + ".cc -lgsl -lgslcblas -lm")
            .status,
        0)
        << program;
  const std::vector<std::vector<double>> sets = early_stop_fixture();
  write_file("block", block_of(sets));

  const RunResult early = solve("block");
  ASSERT_EQ(early.status, 0);
  const std::string early_list = read_file("uncomplete_runs.par");
  ASSERT_EQ(std::remove("uncomplete_runs.par"), 0);
  const RunResult stepping = run_program("timeout 600 ./stepping block");
  ASSERT_EQ(stepping.status, 0);
  const std::string stepping_list = read_file("uncomplete_runs.par");
  ASSERT_EQ(std::remove("uncomplete_runs.par"), 0);
  EXPECT_EQ(early.out, stepping.out);
  EXPECT_EQ(early_list, stepping_list);
  EXPECT_EQ(early.err, stepping.err);

  // How each set ended, to show that the fixture holds every way.
  const RunResult telling = run_program("timeout 600 ./telling block");
  ASSERT_EQ(telling.status, 0);
  EXPECT_EQ(telling.out, stepping.out);
  const std::vector<std::string> lines = split_lines(stepping.out);
  const std::vector<std::string> endings = split_lines(telling.err);
  ASSERT_EQ(lines.size(), sets.size());
  ASSERT_EQ(endings.size(), sets.size());
  std::set<std::string> listed;
  for (const std::string& line : split_lines(stepping_list)) listed.insert(line);
  std::map<std::string, int> ways;
  for (std::size_t n = 0; n < sets.size(); ++n) {
    const std::vector<std::string> fields = split_fields(endings[n]);
    ASSERT_EQ(fields.size(), 5u) << endings[n];
    double counter = std::strtod(fields[0].c_str(), nullptr);
    double first_unchanged = std::strtod(fields[1].c_str(), nullptr);
    double t = std::strtod(fields[2].c_str(), nullptr);
    double last_change = std::strtod(fields[3].c_str(), nullptr);  // nan after a blow-up
    double state = std::strtod(fields[4].c_str(), nullptr);
    const std::string values = lines[n].substr(0, lines[n].find('\t') - 1);
    const bool zeros = lines[n].substr(lines[n].find('\t')) == "\t  0 0 0";
    if (listed.count(values) > 0) {
      if (counter == 100) ++ways["counted to the threshold at tmax"];
      if (counter == 0 && last_change > 0 && last_change < 1e-12 * state)
        ++ways["changing in the last bits at tmax"];
      if (counter == 0 && last_change > 1e-9 * state) ++ways["still relaxing at tmax"];
    } else if (zeros) {
      ++ways["blown up"];
    } else {
      ++ways["settled"];
      if (t == 5000) ++ways["settled at the last step"];
      if (first_unchanged < 100) ++ways["settled early"];
    }
  }
  for (const char* way : {"counted to the threshold at tmax", "changing in the last bits at tmax",
                          "still relaxing at tmax", "blown up", "settled",
                          "settled at the last step", "settled early"})
    EXPECT_GT(ways[way], 0) << way;
  for (const auto& way : ways) std::cout << "  " << way.first << ": " << way.second << "\n";
}

// Sets of the repressilator A -| B -| C -| A: strong repression with steep Hill terms keeps
// the state cycling to tmax, weak or shallow lets it settle, large decay constants blow up.
std::vector<std::vector<double>> repressilator_fixture() {
  std::mt19937 random(20261221);
  auto log_uniform = [&](double low, double high) {
    return low * std::pow(high / low, std::uniform_real_distribution<double>(0, 1)(random));
  };
  std::vector<std::vector<double>> sets;
  for (int n = 0; n < 1000; ++n) {
    const bool wide = n >= 800;  // the last fifth reaches where the fixed step blows up
    std::vector<double> set;
    for (int l = 0; l < 3; ++l) set.push_back(log_uniform(1, wide ? 20 : 4));      // alpha
    for (int k = 0; k < 3; ++k) set.push_back(log_uniform(0.5, wide ? 20 : 4));    // beta
    for (int k = 0; k < 3; ++k) set.push_back(log_uniform(0.2, wide ? 8 : 1.2));   // delta
    for (int l = 0; l < 3; ++l) set.push_back(log_uniform(wide ? 0.05 : 0.3, 3));  // gamma
    for (int l = 0; l < 3; ++l) set.push_back(log_uniform(1.5, 6.5));              // eta
    sets.push_back(set);
  }
  return sets;
}

// The solver writes, set by set, what the text it replaced wrote: that text stepped with GSL's
// rk4 stepper and every Hill power taken anew, compiled without optimisation (kept as it was
// for the example network and the repressilator). The same lines, messages and list of
// unsettled sets on fixtures that hold settled, blown-up, unsettled and oscillating sets.
TEST_F(Solver, WritesWhatTheGslStepperWrote) {
  struct Case {
    const char* network;
    std::vector<std::vector<double>> sets;
    std::string solver;
  };
  std::vector<Case> cases = {{"example", early_stop_fixture(), solver_}};
  {
    ScratchDir build;
    clear_test_network();
    for (const char* node : {"A", "B", "C"})
      add_test_node(node, {{"beta", {1, 2, 1}}, {"delta", {1, 2, 1}}});
    for (const char* link : {"AB", "BC", "CA"})
      add_test_link(std::string(1, link[0]), '-', std::string(1, link[1]),
                    {{"alpha", {1, 2, 1}}, {"gamma", {1, 2, 1}}, {"eta", {1, 2, 1}}});
    write_SSODE();
    ASSERT_EQ(run_program("cp SSODE " + shell_quote(dir_.path() + "/repressilator")).status, 0);
    build_example_network();
  }
  cases.push_back({"repressilator", repressilator_fixture(), dir_.path() + "/repressilator"});
  for (const Case& c : cases) {
    const std::string reference = std::string("reference_") + c.network;
    write_file(reference + ".cc", expected_text(std::string("steadystate/testdata/SSODE_gsl_") +
                                                "stepper_" + c.network + ".cc.reference"));
    ASSERT_EQ(
        run_program("g++ -o " + reference + " " + reference + ".cc  -lgsl -lgslcblas -lm").status,
        0);
    write_file("block", block_of(c.sets));
    const RunResult now = run_program("timeout 600 " + shell_quote(c.solver) + " block");
    ASSERT_EQ(now.status, 0) << c.network;
    const std::string now_list = read_file("uncomplete_runs.par");
    std::remove("uncomplete_runs.par");
    const RunResult before = run_program("timeout 600 ./" + reference + " block");
    ASSERT_EQ(before.status, 0) << c.network;
    const std::string before_list = read_file("uncomplete_runs.par");
    std::remove("uncomplete_runs.par");
    EXPECT_EQ(now.out, before.out) << c.network;
    EXPECT_EQ(now.err, before.err) << c.network;
    EXPECT_EQ(now_list, before_list) << c.network;
    // Each way of ending is there: settled rows, rows of zeros, listed sets.
    const std::vector<std::string> lines = split_lines(before.out);
    ASSERT_EQ(lines.size(), c.sets.size()) << c.network;
    int zeros = 0;
    for (const std::string& line : lines) zeros += line.substr(line.find('\t')) == "\t  0 0 0";
    const std::size_t header = unsettled_header().size();
    const int listed = before_list.size() < header
                           ? 0
                           : static_cast<int>(split_lines(before_list.substr(header)).size());
    std::cout << "  " << c.network << ": " << lines.size() << " sets, " << zeros
              << " rows of zeros, " << listed << " unsettled\n";
    EXPECT_GT(zeros - listed, 0) << c.network << ": no blow-up";
    EXPECT_GT(listed, 0) << c.network << ": no unsettled set";
    EXPECT_LT(zeros, static_cast<int>(lines.size())) << c.network << ": nothing settled";
  }
}

// A set is solved as soon as it is read, before the rest of the file exists: the solver holds
// one set, not its block, and can read its sets from a pipe. The writer of the pipe waits
// (a minute at most) for the first line before it writes the second set; the lines are those
// of the same sets read from a file.
TEST_F(Solver, SolvesEachSetAsItIsRead) {
  const std::string first = example_set(1), second = example_set(1, 0.002);
  write_file("block", first + second);
  const RunResult from_file = solve("block");
  ASSERT_EQ(from_file.status, 0);
  write_file("first", first);
  write_file("second", second);
  const RunResult from_pipe = run_program(
      "mkfifo sets || exit 99; "
      "{ cat first; timeout 60 sh -c 'until [ -s out ]; do sleep 0.02; done' "
      "&& echo answered > before_second; cat second; } > sets & "
      "timeout 120 " +
      shell_quote(solver_) +
      " sets > out; status=$?; kill $! 2>/dev/null; wait; cat out; exit $status");
  ASSERT_EQ(from_pipe.status, 0) << from_pipe.err;
  EXPECT_EQ(read_file("before_second"), "answered\n")
      << "the solver wrote nothing before its input ended";
  EXPECT_EQ(from_pipe.out, from_file.out);
  EXPECT_EQ(split_lines(from_pipe.out).size(), 2u);
}

TEST_F(Solver, CommandLineFaults) {
  const RunResult no_argument = solve("");
  EXPECT_EQ(no_argument.status, 1);
  EXPECT_EQ(no_argument.out,
            "\n WARNING ! No parameter file in the command line. \n\n\n ciaociao Dovrel \n");
  EXPECT_EQ(no_argument.err, "");

  const RunResult missing = solve("no_such_block");
  EXPECT_EQ(missing.status, 123);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, " WARNING ! Could not open file : no_such_block\n");
}

TEST_F(Solver, ReadsNumbersAndCompleteSetsOnly) {
  const std::string set = example_set(1);
  const std::string set_without_line_end = set.substr(0, set.size() - 2);
  const std::string stopped =
      " WARNING ! Reading stopped at a token that is not a number in file : block\n";
  auto left_over = [](int n) {
    return " WARNING ! " + std::to_string(n) +
           " numbers left over after the last complete parameter set in file : block\n";
  };
  struct Case {
    const char* name;
    std::string file;
    std::size_t lines;
    std::string err;
  };
  const Case cases[] = {
      {"empty file", "", 0, ""},
      {"no line end after the last number", set_without_line_end, 1, ""},
      {"a word among numbers", "1 2 x 3\n", 0, stopped + left_over(2)},
      {"a word after a complete set", set + "1 2 x 3\n", 1, stopped + left_over(2)},
      {"a word right after a complete set", set + "x 3\n", 1, stopped},
      {"a final incomplete set", set + set.substr(0, 50) + "\n", 1, left_over(5)},
  };
  for (const Case& c : cases) {
    write_file("block", c.file);
    const RunResult run = solve("block");
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_EQ(run.err, c.err) << c.name;
    const std::vector<std::string> lines = split_lines(run.out);
    ASSERT_EQ(lines.size(), c.lines) << c.name;
    for (const std::string& line : lines) {
      EXPECT_TRUE(starts_with(line, written_set("1") + " \t  ")) << c.name;
      EXPECT_EQ(split_fields(line).size(), 18u) << c.name;
    }
  }
}

// Eight processes started together, every set unsettled: one header, and each
// process's lines once and whole.
TEST_F(Solver, ConcurrentProcessesShareTheUnsettledList) {
  const int processes = 8, sets = 10;
  std::vector<std::string> listed_expected, out_expected(processes + 1);
  for (int k = 1; k <= processes; ++k) {
    std::string block;
    for (int j = 0; j < sets; ++j) {
      const double beta_C = k + j / 100.0;
      block += example_set(0.0001, beta_C);
      char written[32];
      std::snprintf(written, sizeof written, "%.9g", beta_C);
      listed_expected.push_back(written_set("0.0001", written));
      out_expected[k] += written_set("0.0001", written) + " \t  0 0 0\n";
    }
    write_file("block" + std::to_string(k), block);
  }
  const RunResult run = run_program("for k in 1 2 3 4 5 6 7 8; do timeout 60 " +
                                    shell_quote(solver_) + " block$k > out$k & done; wait");
  ASSERT_EQ(run.status, 0);
  for (int k = 1; k <= processes; ++k)
    EXPECT_EQ(read_file("out" + std::to_string(k)), out_expected[k]) << k;
  const std::string list = read_file("uncomplete_runs.par");
  const std::string header = unsettled_header();
  ASSERT_EQ(list.substr(0, header.size()), header);
  std::vector<std::string> listed = split_lines(list.substr(header.size()));
  std::sort(listed.begin(), listed.end());
  std::sort(listed_expected.begin(), listed_expected.end());
  EXPECT_EQ(listed, listed_expected);
}

// The processes waiting for a lock on the file (the lines "->" of /proc/locks).
std::vector<pid_t> waiting_for_lock_on(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return {};
  std::vector<pid_t> waiting;
  std::istringstream locks(read_file("/proc/locks"));
  for (std::string line; std::getline(locks, line);) {
    const std::vector<std::string> f = split_fields(line);
    // "1: -> FLOCK ADVISORY WRITE pid major:minor:inode start end"
    if (f.size() < 7 || f[1] != "->") continue;
    const std::string file = f[6];
    if (file.substr(file.rfind(':') + 1) == std::to_string(st.st_ino))
      waiting.push_back(static_cast<pid_t>(std::stol(f[5])));
  }
  return waiting;
}

// The program a process runs.
std::string program_of(pid_t pid) {
  char path[4096];
  const ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), path, sizeof path);
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : "";
}

// While another process holds the lock on uncomplete_runs.par, an unsettled set neither heads
// nor appends the file: the solver is seen waiting for the lock, its set solved, and nothing
// written; it writes once the lock is released.
TEST_F(Solver, UnsettledSetWaitsForTheLock) {
  ASSERT_TRUE(file_exists("/proc/locks")) << "the kernel lists no locks: the wait cannot be seen";
  write_file("block", example_set(0.0001));
  const int lock = open("uncomplete_runs.par", O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);  // held from here
  ASSERT_EQ(run_program("(timeout 60 " + shell_quote(solver_) +
                        " block > out 2> err; echo $? > status) &")
                .status,
            0);
  // Until the solver waits for the lock, or has ended without waiting (which fails below).
  std::vector<pid_t> waiting;
  while ((waiting = waiting_for_lock_on("uncomplete_runs.par")).empty() && !file_exists("status"))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(waiting.size(), 1u) << "the solver ended without waiting for the lock: status "
                                << read_file("status") << read_file("err");
  char solver_path[4096];
  ASSERT_NE(realpath(solver_.c_str(), solver_path), nullptr);
  EXPECT_EQ(program_of(waiting[0]), solver_path);
  EXPECT_EQ(read_file("uncomplete_runs.par"), "");
  EXPECT_FALSE(file_exists("status"));
  flock(lock, LOCK_UN);
  close(lock);
  while (read_file("status").empty())
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // timeout ends it by 60 s
  EXPECT_EQ(read_file("status"), "0\n");
  EXPECT_EQ(read_file("out"), written_set("0.0001") + " \t  0 0 0\n");
  EXPECT_EQ(read_file("uncomplete_runs.par"), unsettled_header() + written_set("0.0001") + "\n");
}

}  // namespace
