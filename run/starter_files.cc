/*
 * Prints a banner and puts an example input and a manual into the current directory, from texts
 * held as arrays of lines. write_starter_files runs these steps in order; text_of joins an array
 * into one string, and write_starter_file asks holds_other_text whether a file of that name has to
 * be kept. One joined string serves both the comparison and the writing, so a file from an earlier
 * run counts as unchanged and is written again with the same bytes. A write that fails prints
 * nothing and does not stop the step after it.
 */
#include "run/starter_files.h"

#include <sys/stat.h>

#include <cstddef>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// The three starter texts line by line, in order; every line is written with a
// line end after it. Blanks at the end of a line belong to the text.

const char* const kBanner[] = {
    "",
    "",
    "",
    "",
    "            =====================================",
    "                         Pelmarin             ",
    "            =====================================",
    "a program for efficient sensitivity analysis of biological networks",
    "",
    "",
    "",
    "",
    "A more detailed instruction manual has been generated (README.txt)",
    "",
    "",
    "An example input file has been generated (example_input.inp) that represents a simple "
    "network of 3 interconnected nodes (A, B, C).",
    "",
    " { A B C } [ A + B   B + C   C - B ]",
    " corresponds to this",
    "",
    "  A --> B --> C",
    "        T     |",
    "        +-----+",
    "",
    " legend: {NODES} [REACTIONS]",
    "",
    "It contains information about network's nodes & links, and their relative parameters. ",
    "Depending on the settings of the input file, a simulation procedure is established that "
    "screens parameter ranges and calculates steady-state values of the nodes as well as the "
    "sensitivity of each node with respect to each other node's activity change. ",
    "",
    "A, B, C represent network's nodes (e.g., protein names) in { }.",
    "The network's edges (e.g., interaction between proteins) are represented in [ ] where +/- "
    "represents activation/inhibition.",
    "Of course you can name the species as you like instead of A, B, C.",
    "",
    "For each node and each reaction, parameters are represented in ( ), within which "
    "[start:step:stop] defines the parameter screening procedure, i.e., the screening range "
    "width and sampling density (in logarithmic steps).",
    "",
    "If you cancel out some species from {  }, corresponding links are cancelled automatically "
    "(no need to remove the corresponding reactions in [ ]). ",
    "",
    "In the end of the input file, you can give a number of CPU cores that will be used to carry "
    "out the procedure in parallel.",
    "",
    "When setting an input file, please KEEP SPACING CONSISTENT as in the example_input.inp.",
    "",
    "then run the program:   ./Pelmarin   input_file.inp",
    "and follow instructions.",
    "",
    "",
    "byebye",
    "Dovrel ",
    "contact: pelmarin@example.org",
    "",
    "",
};

const char* const kExampleInput[] = {
    "#comment_start#",
    "Simple 3-node network example",
    "#comment_end#",
    "",
    "#comment_start# \t\t NODES \t\t #comment_end#",
    "{",
    "A (beta[0.001:2:0.1];delta[1:2:1])",
    "B (beta[0.001:2:0.001];delta[1:2:1])",
    "C (beta[0.001:2:0.001];delta[1:2:1])",
    "}",
    "",
    "#comment_start# \t\t REACTIONS \t\t #comment_end#",
    "[",
    "A + B (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])",
    "B + C (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])",
    "C - B (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])",
    "]",
    "",
    "#comment_start# \t\t Number of CPU cores to be used \t #comment_end#",
    "CPUs = 1",
    "",
};

// Literals that follow each other without a comma form one line of the README, however they are
// wrapped here; a comma put between them would break that line in two, and one left out would join
// two lines. The hex escape in "node's" ends because the letter after it is no hex digit; a letter
// from a to f would be drawn into the escape. The test compares README.txt byte for byte with
// run/testdata/README.txt.expected, so each change of wording, blanks included, has to be made
// there as well.
const char* const kManual[] = {
    "",
    "",
    "",
    "",
    "*** User Manual ***",
    "Short instructions",
    "",
    "",
    "",
    "",
    "",
    "----------------------------------------------------------------------",
    "1. Packages need to run the program (dependencies):",
    "----------------------------------------------------------------------",
    "",
    "- g++ compiler ",
    "-- sudo apt-get install gcc",
    "",
    "",
    "- GSL Library at least vers 15 ",
    "-- sudo apt-get install gsl-bin libgsl0-dev",
    "-- otherwise:",
    "Download version 15 at least, extract, go into the gsl directory and:",
    " ./configure",
    " make",
    " sudo make install",
    "",
    "",
    "- awk (make sure GAWK is installed, MAWK (smaller and faster than GAWK) can cause troubles "
    "when running large systems)",
    "",
    "",
    "- OpenMPI ",
    "-- sudo apt-get install openmpi-bin libopenmpi-dev",
    "",
    "",
    "- R ",
    "-- sudo apt-get install r-base",
    "",
    "",
    "- Graphviz (for graphical representation of the network)",
    "-- sudo apt-get install graphviz",
    "or if this does not work try trough the Python Package Index (pip):",
    "-- sudo pip install pygraphviz",
    "",
    "----------------------------------------------------------------------",
    "----------------------------------------------------------------------",
    "",
    "",
    "",
    "",
    "",
    "----------------------------------------------------------------------",
    "2. Set-up",
    "----------------------------------------------------------------------",
    "Compile the file run/main.cc:",
    " cmake -S . -B build && cmake --build build",
    "",
    "Run Pelmarin:",
    " ./Pelmarin",
    "",
    "-> This generates an example input file as test-run for the procedure:",
    " ./Pelmarin example_input.inp",
    "----------------------------------------------------------------------",
    "----------------------------------------------------------------------",
    "",
    "",
    "",
    "",
    "",
    "----------------------------------------------------------------------",
    "3. Running the program",
    "----------------------------------------------------------------------",
    "",
    "Run a test with the file example_input.inp",
    "",
    " example_input.inp defines a network that corresponds to this",
    "",
    "  A --> B --> C",
    "        T     |",
    "        +-----+",
    "",
    "",
    " defined by the NODES & LINKS expressed in the parentheses blocks: ",
    "",
    "  {",
    "  A (beta[0.001:2:0.1];delta[1:2:1])",
    "  B (beta[0.001:2:0.001];delta[1:2:1])",
    "  C (beta[0.001:2:0.001];delta[1:2:1])",
    "  }",
    "",
    "  [",
    "  A + B (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])",
    "  B + C (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])",
    "  C - B (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])",
    "  ]",
    "",
    " legend: {NODES} [REACTIONS]",
    "",
    " Parameters: ",
    "  Beta: Basal level of a node\xE2\x80\x99s activity",  // U+2019 in UTF-8
    "  Delta: Decay constant of a node",
    "  Gamma: Interaction strength between two nodes (affinity)",
    "  Eta: Nonlinearity in signalling interaction (Hill coefficient)",
    "  Alpha: Multiplicative scaling factor applied to the regulatory function",
    " For each node and each reaction, parameters are represented in ( ), within which "
    "[start:step:stop] defines the parameter screening procedure, i.e., the screening range "
    "width and sampling density (in logarithmic steps).",
    "",
    " CPUs cores used to parallelize the procedure: ",
    "  CPUs = 1 ",
    " by default, it can be changed according to the conditions",
    "",
    " WARNING: it's easy to exaggerate with the number of conditions screened. Risk of "
    "combinatorial explosion. ",
    "",
    "therefore...",
    "",
    "Complexity calculation: ",
    " When submitting a network set-up with given parameter ranges, the number of conditions "
    "screened is displayed before running the procedure. ",
    " If the number of conditions is OK -> Press (E = Execute)",
    " Otherwise -> Press (R = Re-set)",
    "",
    "----------------------------------------------------------------------",
    "----------------------------------------------------------------------",
    "",
    "",
    "",
    "",
    "",
    "----------------------------------------------------------------------",
    "4. Interpret the results in /RESULTS",
    "----------------------------------------------------------------------",
    "(resultmap.txt is a description file generated during the procedure and can be useful to "
    "interpret the results files)",
    "",
    "",
    "- SteadyState.dat",
    "  One line is: set of parameters that define one condition tested on the network and "
    "corresponding steady-state values for each node of the network (two blocks separated by a "
    "tab). ",
    "",
    "  Each column is a new set of conditions applied to the network. ",
    "",
    "",
    "- Sensitivity.dat",
    "  This files contains all the information about the results. ",
    "  There are several block of values separated by tabs. ",
    "  The different block are explained one by one below:",
    "",
    "",
    "-- Block 1: ",
    "   Tells what parameter is changed and what node is observed: "
    "S[node_index,changed_parameter_index]",
    "",
    "",
    "-- Block 2: ",
    "   Just the maximal value of the next block.",
    "",
    "",
    "-- Block 3: ",
    "   Sensitivity values corresponding to Block 1.",
    "   This is the variation in the steady-state value of a node upon changing a parameter from "
    "one value to another. (= changing the conditions from a starting parameter set to an ending "
    "parameter set).",
    "",
    "",
    "-- Block 4: ",
    "   This is the starting parameter set ",
    "",
    "",
    "-- Block 5: ",
    "   These are the steady-state values corresponding to the starting parameter set ",
    "",
    "",
    "-- Block 6: ",
    "   This is the ending parameter set ",
    "",
    "",
    "-- Block 7: ",
    "   These are the steady-state values corresponding to the ending parameter set ",
    "",
    "",
    "",
    "- PCA (principal component analysis)",
    "  In the directory subdirectories /PCA_Sensitivity & /PCA_SteadyState are found PCA plots "
    "for both steady-state values and sensitivity values. ",
    "",
    "",
    "----------------------------------------------------------------------",
    "----------------------------------------------------------------------",
    "",
    "",
    "",
    "",
    "----------------------------------------------------------------------",
    "5. Other files and programs",
    "----------------------------------------------------------------------",
    "",
    "- File that can be modified/used separately:",
    "",
    "-- test_input.inp: this can be changed to represent any network where the components "
    "regulate each other by activation/inhibition",
    "",
    "-- uncomplete_runs.par: sometimes the choice of a certain parameter set causes the "
    "simulation to reach steady-state very slowly, the program has a limit that you can be "
    "changed in the source code of Pelmarin (double tmax = 5000.0;) file over which the "
    "procedure stops if the values don't stabilize (to avoid kind of endless loop). If this is "
    "the case, the file a WARNING message appears and telling that for some parameter "
    "combinations no steady-state solution could be found in reasonable time. The list of these "
    "problematic parameter set is found in uncomplete_runs.par. ",
    "",
    "-- resultmap.txt: description file generated during the procedure. Useful to interpret the "
    "results files especially when dealing with large systems. Typically, one needs to extract "
    "certain columns from result files corresponding some value of interest (e.g. for "
    "plotting). The column number correspondence to which species/parameter is described in "
    "resultmap.txt in which the dollar character ($) indicated the column number (as it would "
    "be used by the programming language AWK). ",
    "",
    "----------------------------------------------------------------------",
    "----------------------------------------------------------------------",
    "",
    "",
    "",
    "",
    "----------------------------------------------------------------------",
    "6. References",
    "----------------------------------------------------------------------",
    "",
    "Savageau, M. A. (1976). Biochemical Systems Analysis: A Study of Function and Design in "
    "Molecular Biology. Addison-Wesley, Reading, MA.",
    "Jolliffe, I. T. (2002). Principal Component Analysis, 2nd ed. Springer, New York.",
    "",
    "----------------------------------------------------------------------",
    "----------------------------------------------------------------------",
    "",
    "",
    "",
    "Last Mod. Date <<< 20160104 >>>",
    "Dovrel",
};

// Joins an array of lines into the text of a file. The parameter is a reference to an array, so
// the compiler finds the number of lines itself and a table needs neither a count nor an end mark;
// a plain pointer does not compile here. Entries must not be null. The last line gets its line end
// too: { "a", "" } becomes "a", a line end and another line end, three characters in all.
template <std::size_t n>
std::string text_of(const char* const (&lines)[n]) {
  std::string text;
  // The std::string is needed: a const char* plus '\n' would move the pointer by the character's
  // code instead of appending a line end.
  for (const char* line : lines) text += std::string(line) + '\n';
  return text;
}

// A file of that name whose content is not the starter text is the user's: an older example he
// changed, or a README of his own project. Anything else than a regular file is left to the
// write, which fails for it as it always did.
bool holds_other_text(const char* path, const std::string& text) {
  // stat follows a symbolic link, so a link is judged by the file it points to, which is also the
  // file that the later write would change.
  struct stat info;
  // False tells the caller to go ahead and write. No file of that name, the usual case of a first
  // run, ends here, and so does a directory of that name, on which the write then fails without a
  // message.
  if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // The bytes are compared as they are stored, so a copy of the starter text with CR LF line ends
  // counts as changed.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  // Copies the whole file through its buffer. For an empty file nothing is inserted, which sets
  // the fail bit of content but not of in; the string stays empty and differs from the starter
  // text, so an empty file of the user is kept too.
  content << in.rdbuf();
  // Reading through rdbuf leaves the state of in alone, so good() is false here only when the file
  // could not be opened, for example for want of read permission. What cannot be compared is taken
  // for the user's. The comparison is exact: the starter text without its last line end is one
  // character shorter, gives true and is kept.
  return !in.good() || content.str() != text;
}

// Writes one starter file unless the name is taken by other content. The path is relative, so the
// current directory at the time of the call decides where the file goes.
void write_starter_file(const std::string& text, const char* path) {
  // This has to come before the ofstream below, because opening with trunc empties the file and
  // would destroy the content that is to be compared and kept.
  if (holds_other_text(path, text)) {
    // The notice goes to standard output like the banner, and the test expects its exact words.
    std::cout << "---> " << path << " exists already with other content: left as it is"
              << std::endl;
    return;
  }
  // A file that gets this far is new, or already holds this same text and ends up with the same
  // bytes. The destructor of the stream writes out what is buffered and closes the file when the
  // function returns.
  std::ofstream out(path, std::ios::trunc);
  out << text;
}

}  // namespace

// Joined anew at each call; write_starter_files takes its text from here as well, so the file and
// this string cannot differ.
std::string example_input_text() { return text_of(kExampleInput); }

// The whole banner is printed before a file is touched, so notices about kept files follow it, the
// one for the example first. The two files are decided separately: with a README.txt of the user's
// own and no example_input.inp, the example is written, the README stays and one notice appears.
void write_starter_files() {
  for (const char* line : kBanner) std::cout << line << std::endl;
  write_starter_file(example_input_text(), "example_input.inp");
  write_starter_file(text_of(kManual), "README.txt");
}
