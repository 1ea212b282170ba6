#include "resultmap/resultmap.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include "testing/helpers.h"
#include "testing/network_builder.h"

namespace {

const std::string kHead =
    " *** Description for the files contained in the directory RESULTS *** \n"
    "This should help to find out which columns corresponds to what when analysing the data. \n"
    "The dollar character indicates number of column (as it would be by the programming language "
    "AWK). \n"
    "\n"
    "\n"
    "0. Indexes of Nodes and Parameters\n"
    "\n"
    "Node name and index:\n";

// The example network: N = 3, P = 15.
const std::string kExampleMap =
    kHead +
    "A (N0) -> 0\n"
    "B (N1) -> 1\n"
    "C (N2) -> 2\n"
    "\n"
    "Parameter name and index:\n"
    "alpha_AaB -> 0\n"
    "alpha_BaC -> 1\n"
    "alpha_CiB -> 2\n"
    "beta_A -> 3\n"
    "beta_B -> 4\n"
    "beta_C -> 5\n"
    "delta_A -> 6\n"
    "delta_B -> 7\n"
    "delta_C -> 8\n"
    "gamma_AaB -> 9\n"
    "gamma_BaC -> 10\n"
    "gamma_CiB -> 11\n"
    "eta_AaB -> 12\n"
    "eta_BaC -> 13\n"
    "eta_CiB -> 14\n"
    "\n"
    "\n"
    "\n"
    "1. SteadyState.dat\n"
    "   Contains 2 blocks of data separated by a tab.\n"
    "\n"
    "The first block contains the parameters that determine the steady state value of the "
    "different species.\n"
    "alpha_AaB -> $1\n"
    "alpha_BaC -> $2\n"
    "alpha_CiB -> $3\n"
    "beta_A -> $4\n"
    "beta_B -> $5\n"
    "beta_C -> $6\n"
    "delta_A -> $7\n"
    "delta_B -> $8\n"
    "delta_C -> $9\n"
    "gamma_AaB -> $10\n"
    "gamma_BaC -> $11\n"
    "gamma_CiB -> $12\n"
    "eta_AaB -> $13\n"
    "eta_BaC -> $14\n"
    "eta_CiB -> $15\n"
    "\n"
    "The second block contains the steady state value of the different species.\n"
    "A (N0) -> $16\n"
    "B (N1) -> $17\n"
    "C (N2) -> $18\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "2. Sensitivity.dat\n"
    "   Contains 7 blocks of data separated by a tab.\n"
    "\n"
    "Block 1: What parameter is changed and what node is observed.\n"
    "S[A,VarPar] -> $1\n"
    "S[B,VarPar] -> $2\n"
    "S[C,VarPar] -> $3\n"
    "\n"
    "\n"
    "Block 2: Maximal value of the next block.\n"
    "MaxSens -> $4\n"
    "\n"
    "Block 3: Sensitivity values corresponding to Block 1.\n"
    "Value (S[A,VarPar]) -> $5\n"
    "Value (S[B,VarPar]) -> $6\n"
    "Value (S[C,VarPar]) -> $7\n"
    "\n"
    "\n"
    "Block 4: Starting parameter set used for sensitivity calculation.\n"
    "alpha_AaB -> $8\n"
    "alpha_BaC -> $9\n"
    "alpha_CiB -> $10\n"
    "beta_A -> $11\n"
    "beta_B -> $12\n"
    "beta_C -> $13\n"
    "delta_A -> $14\n"
    "delta_B -> $15\n"
    "delta_C -> $16\n"
    "gamma_AaB -> $17\n"
    "gamma_BaC -> $18\n"
    "gamma_CiB -> $19\n"
    "eta_AaB -> $20\n"
    "eta_BaC -> $21\n"
    "eta_CiB -> $22\n"
    "\n"
    "Block 5: Steady-state values corresponding to the starting parameter set.\n"
    "SS(A) -> $23\n"
    "SS(B) -> $24\n"
    "SS(C) -> $25\n"
    "\n"
    "Block 6: Ending parameter set used for sensitivity calculation.\n"
    "alpha_AaB -> $26\n"
    "alpha_BaC -> $27\n"
    "alpha_CiB -> $28\n"
    "beta_A -> $29\n"
    "beta_B -> $30\n"
    "beta_C -> $31\n"
    "delta_A -> $32\n"
    "delta_B -> $33\n"
    "delta_C -> $34\n"
    "gamma_AaB -> $35\n"
    "gamma_BaC -> $36\n"
    "gamma_CiB -> $37\n"
    "eta_AaB -> $38\n"
    "eta_BaC -> $39\n"
    "eta_CiB -> $40\n"
    "\n"
    "\n"
    "Block 7: Steady-state values corresponding to the ending parameter set.\n"
    "SS(A) -> $41\n"
    "SS(B) -> $42\n"
    "SS(C) -> $43\n"
    "\n";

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
  EXPECT_EQ(read_file("resultmap.txt"), kExampleMap);
}

// Nothing is varied and the sizes differ from the example (N = 2, P = 7), so
// every column number of the counter shows; an older, longer map is replaced.
TEST(ResultMap, ConstantParametersAreListedLikeVariedOnes) {
  ScratchDir dir;
  write_file("resultmap.txt", kExampleMap);
  clear_test_network();
  const std::vector<double> one{1, 2, 1};
  add_test_node("X", {{"beta", one}, {"delta", one}});
  add_test_node("Y", {{"beta", one}, {"delta", one}});
  add_test_link("X", '-', "Y", {{"alpha", one}, {"gamma", one}, {"eta", one}});
  write_resultmap();
  EXPECT_EQ(read_file("resultmap.txt"),
            kHead +
                "X (N0) -> 0\n"
                "Y (N1) -> 1\n"
                "\n"
                "Parameter name and index:\n"
                "alpha_XiY -> 0\n"
                "beta_X -> 1\n"
                "beta_Y -> 2\n"
                "delta_X -> 3\n"
                "delta_Y -> 4\n"
                "gamma_XiY -> 5\n"
                "eta_XiY -> 6\n"
                "\n"
                "\n"
                "\n"
                "1. SteadyState.dat\n"
                "   Contains 2 blocks of data separated by a tab.\n"
                "\n"
                "The first block contains the parameters that determine the steady state value of "
                "the different species.\n"
                "alpha_XiY -> $1\n"
                "beta_X -> $2\n"
                "beta_Y -> $3\n"
                "delta_X -> $4\n"
                "delta_Y -> $5\n"
                "gamma_XiY -> $6\n"
                "eta_XiY -> $7\n"
                "\n"
                "The second block contains the steady state value of the different species.\n"
                "X (N0) -> $8\n"
                "Y (N1) -> $9\n"
                "\n"
                "\n"
                "\n"
                "\n"
                "2. Sensitivity.dat\n"
                "   Contains 7 blocks of data separated by a tab.\n"
                "\n"
                "Block 1: What parameter is changed and what node is observed.\n"
                "S[X,VarPar] -> $1\n"
                "S[Y,VarPar] -> $2\n"
                "\n"
                "\n"
                "Block 2: Maximal value of the next block.\n"
                "MaxSens -> $3\n"
                "\n"
                "Block 3: Sensitivity values corresponding to Block 1.\n"
                "Value (S[X,VarPar]) -> $4\n"
                "Value (S[Y,VarPar]) -> $5\n"
                "\n"
                "\n"
                "Block 4: Starting parameter set used for sensitivity calculation.\n"
                "alpha_XiY -> $6\n"
                "beta_X -> $7\n"
                "beta_Y -> $8\n"
                "delta_X -> $9\n"
                "delta_Y -> $10\n"
                "gamma_XiY -> $11\n"
                "eta_XiY -> $12\n"
                "\n"
                "Block 5: Steady-state values corresponding to the starting parameter set.\n"
                "SS(X) -> $13\n"
                "SS(Y) -> $14\n"
                "\n"
                "Block 6: Ending parameter set used for sensitivity calculation.\n"
                "alpha_XiY -> $15\n"
                "beta_X -> $16\n"
                "beta_Y -> $17\n"
                "delta_X -> $18\n"
                "delta_Y -> $19\n"
                "gamma_XiY -> $20\n"
                "eta_XiY -> $21\n"
                "\n"
                "\n"
                "Block 7: Steady-state values corresponding to the ending parameter set.\n"
                "SS(X) -> $22\n"
                "SS(Y) -> $23\n"
                "\n");
}

}  // namespace
