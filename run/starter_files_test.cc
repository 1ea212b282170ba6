#include "run/starter_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <iostream>
#include <sstream>
#include <string>

#include "testing/example_texts.h"
#include "testing/helpers.h"

namespace {

std::string empty_lines(int k) { return std::string(k, '\n'); }
const std::string kRule = std::string(70, '-') + "\n";

const std::string kExpectedBanner =
    empty_lines(4) + std::string(12, ' ') + std::string(37, '=') + "\n" + std::string(25, ' ') +
    "Pelmarin" + std::string(13, ' ') + "\n" + std::string(12, ' ') + std::string(37, '=') + "\n" +
    "a program for efficient sensitivity analysis of biological networks\n" + empty_lines(4) +
    "A more detailed instruction manual has been generated (README.txt)\n" + empty_lines(2) +
    "An example input file has been generated (example_input.inp) that represents a simple "
    "network of 3 interconnected nodes (A, B, C).\n"
    "\n"
    " { A B C } [ A + B   B + C   C - B ]\n"
    " corresponds to this\n"
    "\n"
    "  A --> B --> C\n"
    "        T     |\n"
    "        +-----+\n"
    "\n"
    " legend: {NODES} [REACTIONS]\n"
    "\n"
    "It contains information about network's nodes & links, and their relative parameters. \n"
    "Depending on the settings of the input file, a simulation procedure is established that "
    "screens parameter ranges and calculates steady-state values of the nodes as well as the "
    "sensitivity of each node with respect to each other node's activity change. \n"
    "\n"
    "A, B, C represent network's nodes (e.g., protein names) in { }.\n"
    "The network's edges (e.g., interaction between proteins) are represented in [ ] where +/- "
    "represents activation/inhibition.\n"
    "Of course you can name the species as you like instead of A, B, C.\n"
    "\n"
    "For each node and each reaction, parameters are represented in ( ), within which "
    "[start:step:stop] defines the parameter screening procedure, i.e., the screening range "
    "width and sampling density (in logarithmic steps).\n"
    "\n"
    "If you cancel out some species from {  }, corresponding links are cancelled automatically "
    "(no need to remove the corresponding reactions in [ ]). \n"
    "\n"
    "In the end of the input file, you can give a number of CPU cores that will be used to carry "
    "out the procedure in parallel.\n"
    "\n"
    "When setting an input file, please KEEP SPACING CONSISTENT as in the example_input.inp.\n"
    "\n"
    "then run the program:   ./Pelmarin   input_file.inp\n"
    "and follow instructions.\n" +
    empty_lines(2) +
    "byebye\n"
    "Dovrel \n"
    "contact: pelmarin@example.org\n" +
    empty_lines(2);

const std::string kExpectedManual =
    empty_lines(4) +
    "*** User Manual ***\n"
    "Short instructions\n" +
    empty_lines(5) + kRule + "1. Packages need to run the program (dependencies):\n" + kRule +
    "\n"
    "- g++ compiler \n"
    "-- sudo apt-get install gcc\n" +
    empty_lines(2) +
    "- GSL Library at least vers 15 \n"
    "-- sudo apt-get install gsl-bin libgsl0-dev\n"
    "-- otherwise:\n"
    "Download version 15 at least, extract, go into the gsl directory and:\n"
    " ./configure\n"
    " make\n"
    " sudo make install\n" +
    empty_lines(2) +
    "- awk (make sure GAWK is installed, MAWK (smaller and faster than GAWK) can cause troubles "
    "when running large systems)\n" +
    empty_lines(2) +
    "- OpenMPI \n"
    "-- sudo apt-get install openmpi-bin libopenmpi-dev\n" +
    empty_lines(2) +
    "- R \n"
    "-- sudo apt-get install r-base\n" +
    empty_lines(2) +
    "- Graphviz (for graphical representation of the network)\n"
    "-- sudo apt-get install graphviz\n"
    "or if this does not work try trough the Python Package Index (pip):\n"
    "-- sudo pip install pygraphviz\n"
    "\n" +
    kRule + kRule + empty_lines(5) +
    // 2. Set-up
    kRule + "2. Set-up\n" + kRule +
    "Compile the file run/main.cc:\n"
    " cmake -S . -B build && cmake --build build\n"
    "\n"
    "Run Pelmarin:\n"
    " ./Pelmarin\n"
    "\n"
    "-> This generates an example input file as test-run for the procedure:\n"
    " ./Pelmarin example_input.inp\n" +
    kRule + kRule + empty_lines(5) +
    // 3. Running the program
    kRule + "3. Running the program\n" + kRule +
    "\n"
    "Run a test with the file example_input.inp\n"
    "\n"
    " example_input.inp defines a network that corresponds to this\n"
    "\n"
    "  A --> B --> C\n"
    "        T     |\n"
    "        +-----+\n" +
    empty_lines(2) +
    " defined by the NODES & LINKS expressed in the parentheses blocks: \n"
    "\n"
    "  {\n"
    "  A (beta[0.001:2:0.1];delta[1:2:1])\n"
    "  B (beta[0.001:2:0.001];delta[1:2:1])\n"
    "  C (beta[0.001:2:0.001];delta[1:2:1])\n"
    "  }\n"
    "\n"
    "  [\n"
    "  A + B (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\n"
    "  B + C (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\n"
    "  C - B (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\n"
    "  ]\n"
    "\n"
    " legend: {NODES} [REACTIONS]\n"
    "\n"
    " Parameters: \n"
    "  Beta: Basal level of a node\xE2\x80\x99s activity\n"
    "  Delta: Decay constant of a node\n"
    "  Gamma: Interaction strength between two nodes (affinity)\n"
    "  Eta: Nonlinearity in signalling interaction (Hill coefficient)\n"
    "  Alpha: Multiplicative scaling factor applied to the regulatory function\n"
    " For each node and each reaction, parameters are represented in ( ), within which "
    "[start:step:stop] defines the parameter screening procedure, i.e., the screening range "
    "width and sampling density (in logarithmic steps).\n"
    "\n"
    " CPUs cores used to parallelize the procedure: \n"
    "  CPUs = 1 \n"
    " by default, it can be changed according to the conditions\n"
    "\n"
    " WARNING: it's easy to exaggerate with the number of conditions screened. Risk of "
    "combinatorial explosion. \n"
    "\n"
    "therefore...\n"
    "\n"
    "Complexity calculation: \n"
    " When submitting a network set-up with given parameter ranges, the number of conditions "
    "screened is displayed before running the procedure. \n"
    " If the number of conditions is OK -> Press (E = Execute)\n"
    " Otherwise -> Press (R = Re-set)\n"
    "\n" +
    kRule + kRule + empty_lines(5) +
    // 4. Interpret the results
    kRule + "4. Interpret the results in /RESULTS\n" + kRule +
    "(resultmap.txt is a description file generated during the procedure and can be useful to "
    "interpret the results files)\n" +
    empty_lines(2) +
    "- SteadyState.dat\n"
    "  One line is: set of parameters that define one condition tested on the network and "
    "corresponding steady-state values for each node of the network (two blocks separated by a "
    "tab). \n"
    "\n"
    "  Each column is a new set of conditions applied to the network. \n" +
    empty_lines(2) +
    "- Sensitivity.dat\n"
    "  This files contains all the information about the results. \n"
    "  There are several block of values separated by tabs. \n"
    "  The different block are explained one by one below:\n" +
    empty_lines(2) +
    "-- Block 1: \n"
    "   Tells what parameter is changed and what node is observed: "
    "S[node_index,changed_parameter_index]\n" +
    empty_lines(2) +
    "-- Block 2: \n"
    "   Just the maximal value of the next block.\n" +
    empty_lines(2) +
    "-- Block 3: \n"
    "   Sensitivity values corresponding to Block 1.\n"
    "   This is the variation in the steady-state value of a node upon changing a parameter from "
    "one value to another. (= changing the conditions from a starting parameter set to an ending "
    "parameter set).\n" +
    empty_lines(2) +
    "-- Block 4: \n"
    "   This is the starting parameter set \n" +
    empty_lines(2) +
    "-- Block 5: \n"
    "   These are the steady-state values corresponding to the starting parameter set \n" +
    empty_lines(2) +
    "-- Block 6: \n"
    "   This is the ending parameter set \n" +
    empty_lines(2) +
    "-- Block 7: \n"
    "   These are the steady-state values corresponding to the ending parameter set \n" +
    empty_lines(3) +
    "- PCA (principal component analysis)\n"
    "  In the directory subdirectories /PCA_Sensitivity & /PCA_SteadyState are found PCA plots "
    "for both steady-state values and sensitivity values. \n" +
    empty_lines(2) + kRule + kRule + empty_lines(4) +
    // 5. Other files and programs
    kRule + "5. Other files and programs\n" + kRule +
    "\n"
    "- File that can be modified/used separately:\n"
    "\n"
    "-- test_input.inp: this can be changed to represent any network where the components "
    "regulate each other by activation/inhibition\n"
    "\n"
    "-- uncomplete_runs.par: sometimes the choice of a certain parameter set causes the "
    "simulation to reach steady-state very slowly, the program has a limit that you can be "
    "changed in the source code of Pelmarin (double tmax = 5000.0;) file over which the "
    "procedure stops if the values don't stabilize (to avoid kind of endless loop). If this is "
    "the case, the file a WARNING message appears and telling that for some parameter "
    "combinations no steady-state solution could be found in reasonable time. The list of these "
    "problematic parameter set is found in uncomplete_runs.par. \n"
    "\n"
    "-- resultmap.txt: description file generated during the procedure. Useful to interpret the "
    "results files especially when dealing with large systems. Typically, one needs to extract "
    "certain columns from result files corresponding some value of interest (e.g. for "
    "plotting). The column number correspondence to which species/parameter is described in "
    "resultmap.txt in which the dollar character ($) indicated the column number (as it would "
    "be used by the programming language AWK). \n"
    "\n" +
    kRule + kRule + empty_lines(4) +
    // 6. References
    kRule + "6. References\n" + kRule +
    "\n"
    "Savageau, M. A. (1976). Biochemical Systems Analysis: A Study of Function and Design in "
    "Molecular Biology. Addison-Wesley, Reading, MA.\n"
    "Jolliffe, I. T. (2002). Principal Component Analysis, 2nd ed. Springer, New York.\n"
    "\n" +
    kRule + kRule + empty_lines(3) +
    "Last Mod. Date <<< 20160104 >>>\n"
    "Dovrel\n";

// Runs the step with standard output captured.
std::string write_starter_files_captured() {
  std::ostringstream captured;
  std::streambuf* const previous = std::cout.rdbuf(captured.rdbuf());
  write_starter_files();
  std::cout.rdbuf(previous);
  return captured.str();
}

TEST(StarterFiles, BannerAndBothFilesAreTheFixedTexts) {
  ScratchDir dir;
  EXPECT_EQ(write_starter_files_captured(), kExpectedBanner);
  EXPECT_EQ(read_file("example_input.inp"), std::string(kExampleInputText));
  EXPECT_EQ(read_file("README.txt"), kExpectedManual);
  EXPECT_EQ(list_dir("."), (std::vector<std::string>{"README.txt", "example_input.inp"}));
}

// A file of the user with either name keeps its content, however it differs (longer, shorter,
// empty); a starter file written before is written again unchanged.
TEST(StarterFiles, AUsersFileOfEitherNameIsLeftAsItIs) {
  const std::string example = kExampleInputText;
  const std::string longer_manual = kExpectedManual + "my own notes\n";
  const struct {
    const char* name;
    std::string example;  // content of example_input.inp before the run; "-": no such file
    std::string manual;   // of README.txt
    std::string lines;    // what follows the banner
  } cases[] = {
      {"BothTheStarterTexts", example, kExpectedManual, ""},
      {"OwnReadme", "-", longer_manual,
       "---> README.txt exists already with other content: left as it is\n"},
      {"ChangedExampleAndEmptyReadme", example.substr(0, example.size() - 1), "",
       "---> example_input.inp exists already with other content: left as it is\n"
       "---> README.txt exists already with other content: left as it is\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    if (c.example != "-") write_file("example_input.inp", c.example);
    write_file("README.txt", c.manual);
    for (int run = 1; run <= 2; ++run) {
      EXPECT_EQ(write_starter_files_captured(), kExpectedBanner + c.lines) << "run " << run;
      EXPECT_EQ(read_file("example_input.inp"), c.example == "-" ? example : c.example);
      EXPECT_EQ(read_file("README.txt"), c.manual);
    }
  }
}

TEST(StarterFiles, AFileThatCannotBeWrittenDoesNotStopTheOther) {
  ScratchDir dir;
  ASSERT_EQ(mkdir("example_input.inp", 0755), 0);
  EXPECT_EQ(write_starter_files_captured(), kExpectedBanner);
  EXPECT_EQ(read_file("README.txt"), kExpectedManual);
}

}  // namespace
