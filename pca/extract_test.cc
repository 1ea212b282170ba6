/*
 * Checks the generated awk scripts and the tables that the extraction makes. One test compares the
 * script texts of two networks word for word; the others put small result files in a scratch
 * directory, run the extraction and read back what it wrote. The network is shared state that the
 * text functions read without an argument, so a network must be built before they or
 * extract_PCA_data are called. The two line builders lay out rows for the example network alone.
 */
#include "pca/extract.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "testing/helpers.h"
#include "testing/network_builder.h"

namespace {

// With P = 2 parameters and N = 1 node, the steady state stands at field P + 1 = 3 and the
// sensitivity at field N + 2 = 3, after one label and the largest value.
void build_one_node_network() {
  clear_test_network();
  add_test_node("X", {{"beta", {0.001, 2, 0.1}}, {"delta", {1, 2, 1}}});
}

// The network's name serves as the failure message; the three texts are what the functions must
// return once `build` has run.
struct GoldenCase {
  const char* network;
  std::function<void()> build;
  std::string header;
  std::string steady_state_script;
  std::string sensitivity_script;
};

TEST(ExtractionScripts, AreTheGivenLines) {
  // The example network has its states at fields 16 to 18, as P + 1 = 16, and its sensitivities at
  // 5 to 7, as N + 2 = 5. The double blanks in the awk text belong to the expected bytes.
  const std::vector<GoldenCase> cases = {
      {"example (P = 15, N = 3)", build_example_network, " A B C\n",
       "awk '!( $16==0  && $17==0  && $18==0 ) {print counter++,$16,\" \" $17,\" \" $18,\" \" }'"
       "  RESULTS/SteadyState.dat >> PCA_SteadyState.dat\n\n",
       "awk '{row = counter++ \" \" $5 \" \" \" \" $6 \" \" \" \" $7 \" \" \" \"; "
       "if (row !~ /inf|nan/) print row}'"
       "  RESULTS/Sensitivity.dat >> PCA_Sensitivity.dat\n\n"},
      {"one node (P = 2, N = 1)", build_one_node_network, " X\n",
       "awk '!( $3==0 ) {print counter++,$3,\" \" }'"
       "  RESULTS/SteadyState.dat >> PCA_SteadyState.dat\n\n",
       "awk '{row = counter++ \" \" $3 \" \" \" \"; if (row !~ /inf|nan/) print row}'"
       "  RESULTS/Sensitivity.dat >> PCA_Sensitivity.dat\n\n"},
  };
  for (const GoldenCase& c : cases) {
    // Each case replaces the network of the case before, so the texts have to be taken between two
    // builds.
    c.build();
    EXPECT_EQ(PCA_data_header_text(), c.header) << c.network;
    EXPECT_EQ(extract_PCA_data_ss_text(), c.steady_state_script) << c.network;
    EXPECT_EQ(extract_PCA_data_sens_text(), c.sensitivity_script) << c.network;
  }
}

// A steady-state line of the example network: 15 parameters, space-TAB-space, 3 nodes.
std::string steady_state_line(const std::string& beta_A, const std::string& states) {
  // beta_A is the second of the 15 parameters, which puts the three states at fields 16, 17 and 18
  // however they are separated.
  std::string line = " 1 " + beta_A + " 1 0.001 0.001 1 1 1 1 1 1 1 1 1 1";
  return line + " \t  " + states + "\n";
}

// A sensitivity line of the example network for parameter index 1 (beta_A).
std::string sensitivity_line(const std::string& largest, const std::string& values) {
  // Three labels and the largest value fill fields 1 to 4, so the values under test are 5 to 7.
  // The two parameter sets and their states follow from field 8 on and must not reach the output.
  const std::string params = " 1 0.002 1 0.001 0.001 1 1 1 1 1 1 1 1 1 1";
  return " S[0,1] S[1,1] S[2,1]\t " + largest + "\t " + values + "\t" + params +
         "\t 0.002 0.001 0.0005\t" + params + "\t 0.004 0.002 0.001\n";
}

TEST(ExtractPCAData, KeepsTheNodeColumnsOfTheUsableRows) {
  ScratchDir dir;
  build_example_network();
  run_program("mkdir RESULTS");
  write_file("RESULTS/SteadyState.dat",
             steady_state_line("0.001", "0.5 1.2 0.3") +            // kept: row 0
                 steady_state_line("0.002", "0 0 0") +              // no steady state
                 steady_state_line("0.004", "0 1e-07 0") +          // some zeros: row 1
                 steady_state_line("0.008", "0 0 0") +              // no steady state
                 steady_state_line("0.016", "2.048e-05 0.500 7"));  // row 2, spelled as written
  // The two tables number their rows differently: here a dropped line still uses up its number, so
  // the sixth line is row 5, while the steady states count kept rows only.
  write_file("RESULTS/Sensitivity.dat",
             sensitivity_line("1", "0.5 -1e-07 1") +              // row 0
                 sensitivity_line("inf", "inf 0 0") +             // dropped
                 sensitivity_line("2", "0.25 -inf 2") +           // dropped
                 sensitivity_line("nan", "nan 0.1 0.2") +         // dropped
                 sensitivity_line("2", "1 2 -nan") +              // dropped
                 sensitivity_line("3e+10", "-0.5 0.000 3e+10"));  // row 5
  // A second run in the same directory overwrites every file of the first.
  extract_PCA_data();
  extract_PCA_data();

  // Two blanks follow each value, one from awk's comma and one from the quoted blank. The values
  // keep their spelling, 0.500 and 2.048e-05, because awk prints the fields as text.
  EXPECT_EQ(read_file("PCA_SteadyState.dat"),
            " A B C\n"
            "0 0.5  1.2  0.3  \n"
            "1 0  1e-07  0  \n"
            "2 2.048e-05  0.500  7  \n");
  EXPECT_EQ(read_file("PCA_Sensitivity.dat"),
            " A B C\n"
            "0 0.5  -1e-07  1  \n"
            "5 -0.5  0.000  3e+10  \n");
  EXPECT_EQ(read_file("extract_PCA_data_ss.sh"), extract_PCA_data_ss_text());
  EXPECT_EQ(read_file("extract_PCA_data_sens.sh"), extract_PCA_data_sens_text());
  // The full listing also proves that the extraction leaves no other file behind.
  EXPECT_EQ(list_dir("."),
            (std::vector<std::string>{"PCA_Sensitivity.dat", "PCA_SteadyState.dat", "RESULTS",
                                      "extract_PCA_data_sens.sh", "extract_PCA_data_ss.sh"}));
}

TEST(ExtractPCAData, EmptyResultFilesGiveTablesOfTheHeaderOnly) {
  ScratchDir dir;
  build_example_network();
  // The files exist but hold no line, so the header must come from a step of its own and not from
  // the first row.
  run_program("mkdir RESULTS && : > RESULTS/SteadyState.dat && : > RESULTS/Sensitivity.dat");
  extract_PCA_data();
  EXPECT_EQ(read_file("PCA_SteadyState.dat"), " A B C\n");
  EXPECT_EQ(read_file("PCA_Sensitivity.dat"), " A B C\n");
}

}  // namespace
