#include "resultmap/resultmap.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include "testing/expected_text.h"
#include "testing/helpers.h"
#include "testing/network_builder.h"

namespace {

// Runs the step with standard output captured.
std::string write_resultmap_captured() {
  std::ostringstream captured;
  std::streambuf* const previous = std::cout.rdbuf(captured.rdbuf());
  write_resultmap();
  std::cout.rdbuf(previous);
  return captured.str();
}

TEST(ResultMap, ExampleNetwork) {
  ScratchDir dir;
  build_example_network();
  EXPECT_EQ(write_resultmap_captured(), "");
  // The example network: N = 3, P = 15.
  EXPECT_EQ(read_file("resultmap.txt"), expected_text("resultmap/testdata/resultmap.txt.expected"));
}

// Nothing is varied and the sizes differ from the example (N = 2, P = 7), so
// every column number of the counter shows; an older, longer map is replaced.
TEST(ResultMap, ConstantParametersAreListedLikeVariedOnes) {
  ScratchDir dir;
  write_file("resultmap.txt", expected_text("resultmap/testdata/resultmap.txt.expected"));
  clear_test_network();
  const std::vector<double> one{1, 2, 1};
  add_test_node("X", {{"beta", one}, {"delta", one}});
  add_test_node("Y", {{"beta", one}, {"delta", one}});
  add_test_link("X", '-', "Y", {{"alpha", one}, {"gamma", one}, {"eta", one}});
  write_resultmap();
  EXPECT_EQ(read_file("resultmap.txt"),
            expected_text("resultmap/testdata/resultmap_two_nodes.txt.expected"));
}

}  // namespace
