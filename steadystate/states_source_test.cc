// STATES.cc: the real g++ with GSL compiles it without a word, also beside
// parameters named like the program's own names.
#include "steadystate/states_source.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/helpers.h"
#include "testing/network_builder.h"

namespace {

TEST(StatesSource, CompilesCleanlyBesideParametersNamedLikeItsOwn) {
  ScratchDir dir;
  clear_test_network();
  add_test_node("found", {{"window", {1, 2, 1}}, {"delta", {1, 2, 1}}});
  add_test_node("primes", {{"high", {1, 2, 1}}, {"slowest", {1, 2, 1}}});
  add_test_link("found", '-', "primes",
                {{"accepted", {1, 2, 1}}, {"period", {1, 2, 1}}, {"level", {1, 2, 1}}});
  add_test_link("primes", '-', "found",
                {{"crossings", {1, 2, 1}}, {"low", {1, 2, 1}}, {"samples", {1, 2, 1}}});
  write_file("STATES.cc", states_source());
  const RunResult compile =
      run_program("g++ -Wall -Wextra -o STATES STATES.cc -lgsl -lgslcblas -lm 2>&1");
  EXPECT_EQ(compile.status, 0) << compile.out;
  EXPECT_EQ(compile.out, "");
  EXPECT_TRUE(file_exists("STATES"));
}

}  // namespace
