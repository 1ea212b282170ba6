/*
 * Builds small networks in the global tables, then checks the complexity block printed for them
 * and that input_error_check stays quiet on networks just inside its limits. Each case builds its
 * own network first, because the checks and the block read those tables instead of taking
 * arguments. The block's text and counter_sensitivity_threads are compared separately: the printed
 * thread number follows the CPUs, the counter the varied parameters.
 */
#include "network/checks.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "network/tables.h"
#include "testing/child_process.h"
#include "testing/network_builder.h"

namespace {

// Adds to counter_sensitivity_threads at each call without resetting it, so a second call on the
// same network would count its varied parameters twice.
std::string complexity_block() {
  std::ostringstream out;
  calculate_complexity_to(out);
  return out.str();
}

TEST(Complexity, Example) {
  build_example_network();
  EXPECT_EQ(complexity_block(),
            "*** Screening Complexity Calculation ***\n"
            "Total combination of conditions screened = 7\n"
            "Distributed on 1 CPU cores\n"
            "Sensitivity analysis threads using 1 CPU cores\n"
            "\n");
  EXPECT_EQ(counter_sensitivity_threads, 1);
}

struct ComplexityCase {
  const char* label;
  std::vector<double> beta, delta;  // of the one node A
  std::vector<double> alpha;        // of the link A + A (gamma and eta constant)
  int cpus;
  const char* total;
  // The expected count of varied parameters, not the threads printed; those are cpus, or 0 when
  // nothing varies.
  int threads;
};

// The totals come from floor(log(stop/start)/log(step) + 1) per varied range, multiplied together.
// 0.001:3:0.081 has the ratio 81 = 3^4 and so 5 values; the tolerance at the stop keeps rounding
// from making it 4. In the row of products, 1:2:10 gives 4 values (1, 2, 4, 8) and 1:10:150 gives
// 3, hence 12.
const ComplexityCase kComplexityCases[] = {
    {"nothing varied", {1, 2, 1}, {1, 2, 1}, {1, 2, 1}, 1, "1", 0},
    {"closed form counts 0.001:3:0.081 as 5 values",
     {0.001, 3, 0.081},
     {1, 2, 1},
     {1, 2, 1},
     1,
     "5",
     1},
    {"0.1:3:8.1 counts 5 values, as many as the enumeration gives",
     {0.1, 3, 8.1},
     {1, 2, 1},
     {1, 2, 1},
     1,
     "5",
     1},
    {"0.001:3:0.729 counts 7 values", {0.001, 3, 0.729}, {1, 2, 1}, {1, 2, 1}, 1, "7", 1},
    {"node and link products multiply", {1, 2, 10}, {1, 2, 1}, {1, 10, 150}, 3, "12", 2},
    {"a stop below start is skipped", {1, 2, 10}, {2, 2, 1}, {1, 2, 1}, 2, "4", 1},
    {"a million prints as 1e+06", {1, 10, 1e99}, {1, 10, 1e99}, {1, 10, 1e99}, 4, "1e+06", 3},
    {"more varied parameters than cores", {1, 10, 100}, {1, 10, 100}, {1, 10, 100}, 2, "27", 3},
};

TEST(Complexity, Cases) {
  for (const ComplexityCase& c : kComplexityCases) {
    clear_test_network();
    add_test_node("A", {{"beta", c.beta}, {"delta", c.delta}});
    add_test_link("A", '+', "A", {{"alpha", c.alpha}, {"gamma", {1, 2, 1}}, {"eta", {1, 2, 1}}});
    number_of_CPUs = c.cpus;
    // The sensitivity program runs on all the run's CPUs, whatever the count of varied
    // parameters, and not at all without one.
    const int running = c.threads == 0 ? 0 : c.cpus;
    // The " for N varied parameter" tail is printed only when the two numbers differ: 4 CPUs with
    // 3 varied parameters have it, 0 and 0 do not.
    const std::string threads =
        std::to_string(running) + " CPU cores" +
        (running == c.threads ? ""
                              : " for " + std::to_string(c.threads) + " varied parameter" +
                                    (c.threads == 1 ? "" : "s"));
    EXPECT_EQ(complexity_block(),
              "*** Screening Complexity Calculation ***\n"
              "Total combination of conditions screened = " +
                  std::string(c.total) + "\nDistributed on " + std::to_string(c.cpus) +
                  " CPU cores\nSensitivity analysis threads using " + threads + "\n\n")
        << c.label;
    EXPECT_EQ(counter_sensitivity_threads, c.threads) << c.label;
  }
}

// The threads line says the threads that run: the CPUs, no more than the cores the process may
// use, as the driver passes them.
TEST(Complexity, ThreadsThatRun) {
  clear_test_network();
  add_test_node("A", {{"beta", {1, 2, 4}}, {"delta", {1, 2, 4}}});
  add_test_link("A", '+', "A", {{"alpha", {1, 2, 1}}, {"gamma", {1, 2, 1}}, {"eta", {1, 2, 1}}});
  number_of_CPUs = 8;
  std::ostringstream out;
  // The 3 replaces the 8 CPUs in the sensitivity line only; the "Distributed on" line keeps 8.
  // Beta and delta take 1, 2 and 4 each, which makes 9 combinations.
  calculate_complexity_to(out, 3, {"one more line"});
  EXPECT_EQ(out.str(),
            "*** Screening Complexity Calculation ***\n"
            "Total combination of conditions screened = 9\n"
            "Distributed on 8 CPU cores\n"
            "Sensitivity analysis threads using 3 CPU cores for 2 varied parameters\n"
            "one more line\n"
            "\n");
}

// Networks at the edge of what the checks accept: the check returns quietly.
TEST(Checks, Accepted) {
  const struct {
    const char* label;
    void (*build)();
  } cases[] = {
      {"the example", build_example_network},
      {"a constant parameter with a step above 1, a start of 1e-9 written exactly, four numbers",
       [] {
         clear_test_network();
         // The zero pass refuses a start below 5e-10, so 1e-9 is let through. Delta is constant,
         // yet its step must still exceed 1, and its fourth number is only checked for being zero.
         add_test_node("A", {{"beta", {0.000000001, 10, 1}}, {"delta", {3, 1.5, 3, 7}}});
         add_test_link("A", '-', "A",
                       {{"alpha", {1, 2, 1}}, {"gamma", {1, 2, 1}}, {"eta", {1, 2, 4}}});
       }},
      {"two nodes A with different parameter names",
       [] {
         clear_test_network();
         // The repetition check counts parameter names and not node names, so the second A passes
         // as long as its parameters are called something else.
         add_test_node("A", {{"beta", {1, 2, 1}}, {"delta", {1, 2, 1}}});
         add_test_node("A", {{"b", {1, 2, 1}}, {"d", {1, 2, 1}}});
       }},
      {"names near the reserved ones",
       [] {
         clear_test_network();
         add_test_node("t", {{"counter", {1, 2, 1}}, {"y", {1, 2, 1}}});
         // x_start is refused only beside a parameter x, whose range the script would hold under
         // that name; here there is none.
         add_test_node("Nodes", {{"gslx", {1, 2, 1}}, {"x_start", {1, 2, 1}}});
       }},
  };
  for (const auto& c : cases) {
    // A refusal ends the process, so the check runs in a child, where it shows as a status and a
    // message and the remaining cases still run.
    const ChildResult child = run_in_child([&] {
      c.build();
      input_error_check();
    });
    EXPECT_EQ(child.status, 0) << c.label << "\n" << child.out;
    EXPECT_EQ(child.out, "") << c.label;
  }
}

}  // namespace
