/*
 * Feeds small network descriptions to the reader and compares the printed listing, or the global
 * tables it fills, with expected values. Tests of printed text read in a child process and capture
 * its output; tests of table contents read in this process, because tables filled in a child would
 * not reach the parent. The tables are shared globals, so they are reset before a read, and input
 * files live in a scratch directory under relative names.
 */
#include "network/reader.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "network/checks.h"
#include "network/tables.h"
#include "testing/child_process.h"
#include "testing/example_texts.h"
#include "testing/helpers.h"

namespace {

// The three numbers of a parameter are start, step and stop. A link's name joins source and target
// with "a" for + and "i" for -, so "C - B" becomes CiB, drawn with ---|. Blank lines count too, as
// the comparison is exact.
const char kExampleListing[] =
    "\n"
    "*** Nodes ***\n"
    "A (N0)\n"
    " beta_A 0.001 2 0.1\n"
    " delta_A 1 2 1\n"
    "\n"
    "B (N1)\n"
    " beta_B 0.001 2 0.001\n"
    " delta_B 1 2 1\n"
    "\n"
    "C (N2)\n"
    " beta_C 0.001 2 0.001\n"
    " delta_C 1 2 1\n"
    "\n"
    "\n"
    "*** Links ***\n"
    "AaB (L0) A ---> B\n"
    " alpha_AaB 1 2 1\n"
    " gamma_AaB 1 2 1\n"
    " eta_AaB 1 2 1\n"
    "\n"
    "BaC (L1) B ---> C\n"
    " alpha_BaC 1 2 1\n"
    " gamma_BaC 1 2 1\n"
    " eta_BaC 1 2 1\n"
    "\n"
    "CiB (L2) C ---| B\n"
    " alpha_CiB 1 2 1\n"
    " gamma_CiB 1 2 1\n"
    " eta_CiB 1 2 1\n"
    "\n"
    "\n";

// The 7 comes from beta_A alone: from 0.001, doubling while not above 0.1, it takes 0.001, 0.002,
// 0.004, 0.008, 0.016, 0.032 and 0.064. The other ranges start where they stop and give one value
// each.
const char kExampleComplexity[] =
    "*** Screening Complexity Calculation ***\n"
    "Total combination of conditions screened = 7\n"
    "Distributed on 1 CPU cores\n"
    "Sensitivity analysis threads using 1 CPU cores\n"
    "\n";

// Reads `input` in a child and returns what it printed; the read must succeed.
std::string listing_of(const std::string& input) {
  ScratchDir dir;
  write_file("in.inp", input);
  // A refusal inside reading1 ends the process, so the child keeps a wrongly refused input from
  // ending the whole test run.
  const ChildResult child = run_in_child([] {
    reset_network_tables();
    reading1("in.inp");
  });
  // EXPECT and not ASSERT, since ASSERT needs a function returning void; the output is still
  // returned, so the caller's comparison also reports.
  EXPECT_EQ(child.status, 0) << child.out;
  return child.out;
}

// Reads `input` into this process's tables, keeping the listing off the console.
void read_here(const std::string& input) {
  ScratchDir dir;
  write_file("in.inp", input);
  reset_network_tables();
  std::ostringstream listing;
  // The old buffer must go back before `listing` is destroyed, or std::cout would keep pointing at
  // a dead buffer. The input must be one the reader accepts, because a refusal would exit this
  // test process.
  std::streambuf* console = std::cout.rdbuf(listing.rdbuf());
  reading1("in.inp");
  std::cout.rdbuf(console);
}

TEST(Reader, ExampleListingAndScreenSize) {
  ScratchDir dir;
  write_file("example_input.inp", kExampleInputText);
  const ChildResult child = run_in_child([] {
    reset_network_tables();
    reading1("example_input.inp");
    input_error_check();
    calculate_complexity();
  });
  EXPECT_EQ(child.status, 0);
  // The two texts follow each other directly, so input_error_check must print nothing when the
  // input passes.
  EXPECT_EQ(child.out, std::string(kExampleListing) + kExampleComplexity);
  EXPECT_EQ(list_dir("."), std::vector<std::string>{"example_input.inp"});
}

TEST(Reader, ExampleTables) {
  read_here(kExampleInputText);
  using Strings = std::vector<std::string>;
  using Ranges = std::vector<std::vector<double>>;
  EXPECT_EQ(NODE_NAME, (Strings{"A", "B", "C"}));
  EXPECT_EQ(NODE_ID, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(map_NODE_ID, (std::map<std::string, int>{{"A", 0}, {"B", 1}, {"C", 2}}));
  EXPECT_EQ(v2_NODES_PARNAME[0], (Strings{"beta_A", "delta_A"}));
  EXPECT_EQ(v3_NODES_PARAMS[0], (Ranges{{0.001, 2, 0.1}, {1, 2, 1}}));
  EXPECT_EQ(LINK_NAME, (Strings{"AaB", "BaC", "CiB"}));
  EXPECT_EQ(LINK_SCHEME, (Strings{"A ---> B", "B ---> C", "C ---| B"}));
  EXPECT_EQ(LINK_ID, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(v2_LINKS_PARNAME[2], (Strings{"alpha_CiB", "gamma_CiB", "eta_CiB"}));
  EXPECT_EQ(v3_LINKS_PARAMS[2], (Ranges{{1, 2, 1}, {1, 2, 1}, {1, 2, 1}}));
  EXPECT_EQ(number_of_CPUs, 1);
  EXPECT_EQ(NETWORK_COMMENTS, (Strings{"Simple 3-node network example", "NODES", "REACTIONS",
                                       "Number of CPU cores to be used"}));
  // These five tables are empty after a complete read; names and values are then found in the v2
  // PARNAME and v3 PARAMS tables, indexed by node or link.
  EXPECT_TRUE(LINK_SCHEME_Graphviz.empty());
  EXPECT_TRUE(v1_NODES_PARNAME.empty() && v2_NODES_PARAMS.empty());
  EXPECT_TRUE(v1_LINKS_PARNAME.empty() && v2_LINKS_PARAMS.empty());
}

TEST(Reader, LastWordWithoutLineEnd) {
  // Removes the final line ends so that the file stops right after its last word, which must still
  // be read.
  std::string input = kExampleInputText;
  while (!input.empty() && input.back() == '\n') input.pop_back();
  ASSERT_EQ(input.substr(input.size() - 1), "1");
  EXPECT_EQ(listing_of(input), kExampleListing);
}

struct ListingCase {
  const char* label;
  const char* input;
  const char* listing;
};

// Distinct numbers show which group went where: in the first case, a 5 in the output would mean
// that the group of the dropped A + X had slipped onto B - A. The doubled A + B passes here
// because only reading1 runs; input_error_check would refuse its repeated parameter names.
const ListingCase kListingCases[] = {
    {"undeclared species drop their reaction and group; indexes close up",
     "{ A (beta[1:2:1];delta[1:2:1]) B (beta[1:2:1];delta[1:2:1]) }\n"
     "[ A + X (alpha[5:2:5];gamma[5:2:5];eta[5:2:5])\n"
     "  B - A (alpha[7:2:7];gamma[8:2:8];eta[9:2:9]) ]",
     "\n*** Nodes ***\nA (N0)\n beta_A 1 2 1\n delta_A 1 2 1\n\nB (N1)\n beta_B 1 2 1\n"
     " delta_B 1 2 1\n\n\n*** Links ***\nBiA (L0) B ---| A\n alpha_BiA 7 2 7\n gamma_BiA 8 2 8\n"
     " eta_BiA 9 2 9\n\n\n"},
    {"two A + B give two links AaB",
     "{ A (beta[1:2:1];delta[1:2:1]) B (beta[1:2:1];delta[1:2:1]) }\n"
     "[ A + B (alpha[1:2:1];gamma[1:2:1];eta[1:2:1]) A + B (alpha[3:2:3];gamma[1:2:1];eta[1:2:1]) "
     "]",
     "\n*** Nodes ***\nA (N0)\n beta_A 1 2 1\n delta_A 1 2 1\n\nB (N1)\n beta_B 1 2 1\n"
     " delta_B 1 2 1\n\n\n*** Links ***\nAaB (L0) A ---> B\n alpha_AaB 1 2 1\n gamma_AaB 1 2 1\n"
     " eta_AaB 1 2 1\n\nAaB (L1) A ---> B\n alpha_AaB 3 2 3\n gamma_AaB 1 2 1\n eta_AaB 1 2 "
     "1\n\n\n"},
    {"1e-3 reads as 0.001; +2 as 2; a field x as 0; 0.00001 prints as 1e-05",
     "{ A (beta[1:+2:3];delta[1e-3:x:0.00001]) } [ A + A (alpha[1:2:1];gamma[1:2:1];eta[1:2:1]) ]",
     "\n*** Nodes ***\nA (N0)\n beta_A 1 2 3\n delta_A 0.001 0 1e-05\n\n\n*** Links ***\n"
     "AaA (L0) A ---> A\n alpha_AaA 1 2 1\n gamma_AaA 1 2 1\n eta_AaA 1 2 1\n\n\n"},
    {"more links than nodes, blocks appended in file order, comments only outside blocks",
     "#comment_start# { X (beta[1:2:1];delta[1:2:1]) } #comment_end#\n"
     "{ A (beta[1:2:1];delta[1:2:1]) } [ A + A (alpha[1:2:1];gamma[1:2:1];eta[1:2:1]) ]\n"
     "{ B (beta[2:2:2];delta[1:2:1]) }\n"
     "[ A - B (alpha[1:2:1];gamma[1:2:1];eta[1:2:1]) B + A (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\n"
     "  B - B (alpha[1:2:1];gamma[1:2:1];eta[1:2:1]) ]",
     "\n*** Nodes ***\nA (N0)\n beta_A 1 2 1\n delta_A 1 2 1\n\nB (N1)\n beta_B 2 2 2\n"
     " delta_B 1 2 1\n\n\n*** Links ***\nAaA (L0) A ---> A\n alpha_AaA 1 2 1\n gamma_AaA 1 2 1\n"
     " eta_AaA 1 2 1\n\nAiB (L1) A ---| B\n alpha_AiB 1 2 1\n gamma_AiB 1 2 1\n eta_AiB 1 2 1\n\n"
     "BaA (L2) B ---> A\n alpha_BaA 1 2 1\n gamma_BaA 1 2 1\n eta_BaA 1 2 1\n\n"
     "BiB (L3) B ---| B\n alpha_BiB 1 2 1\n gamma_BiB 1 2 1\n eta_BiB 1 2 1\n\n\n"},
};

TEST(Reader, ListingCases) {
  for (const ListingCase& c : kListingCases) EXPECT_EQ(listing_of(c.input), c.listing) << c.label;
}

// Some editors write a byte-order mark first: before a brace, before a comment, alone on a line.
TEST(Reader, LeadingByteOrderMark) {
  // These are the three bytes of the UTF-8 mark. With no blank after them they stick to the first
  // word, so "{" would no longer be recognised unless they were removed.
  const std::string mark = "\xEF\xBB\xBF";
  const std::string network =
      "{ A (beta[1:2:1];delta[1:2:1]) } [ A + A (alpha[1:2:1];gamma[1:2:1];eta[1:2:1]) ]\n";
  const std::string listing = listing_of(network);
  ASSERT_EQ(listing_of(mark + network), listing);
  ASSERT_EQ(listing_of(mark + "\n" + network), listing);
  ASSERT_EQ(listing_of(mark + kExampleInputText), kExampleListing);
  read_here(mark + kExampleInputText);
  EXPECT_EQ(NETWORK_COMMENTS.front(), "Simple 3-node network example");
}

// The two entries use different parameter names (beta and delta, then k and d), so the second pair
// shows that the later group went to index 1.
TEST(Reader, RepeatedNodeKeepsBothEntriesAndMapsToTheLater) {
  read_here(
      "{ A (beta[1:2:1];delta[1:2:1]) A (k[1:2:1];d[1:2:1]) }"
      " [ A + A (alpha[1:2:1];gamma[1:2:1];eta[1:2:1]) ]");
  EXPECT_EQ(NODE_NAME, (std::vector<std::string>{"A", "A"}));
  EXPECT_EQ(NODE_ID, (std::vector<int>{0, 1}));
  EXPECT_EQ(map_NODE_ID, (std::map<std::string, int>{{"A", 1}}));
  EXPECT_EQ(v2_NODES_PARNAME[1], (std::vector<std::string>{"k_A", "d_A"}));
}

// Line ends and TABs inside a comment separate words like blanks; an empty
// comment has an empty text; a second read starts without the first's comments.
TEST(Reader, CommentTexts) {
  const std::string network =
      "{ A (beta[1:2:1];delta[1:2:1]) } [ A + A (alpha[1:2:1];gamma[1:2:1];eta[1:2:1]) ]\n";
  // The braces and the CPUs setting in the last comment must stay plain text and neither open a
  // block nor set the count.
  read_here("#comment_start#\n Feedback\tloop  <A & A>\n\n#comment_end#\n" + network +
            "#comment_start# #comment_end# #comment_start# { X } CPUs = 3 #comment_end#");
  EXPECT_EQ(NETWORK_COMMENTS,
            (std::vector<std::string>{"Feedback loop <A & A>", "", "{ X } CPUs = 3"}));
  read_here(network);
  EXPECT_TRUE(NETWORK_COMMENTS.empty());
}

// Words are split at blanks, so "CPUs=4" is no setting and the default of 1 stays. A count that
// reads as 0, such as "0" or "many", also gives 1, 3.7 is cut to 3, and the last of several
// settings wins.
TEST(Reader, CpuSetting) {
  const struct {
    const char* setting;
    int cpus;
  } cases[] = {
      {"", 1},
      {"CPUs = 6", 6},
      {"CPUs = 0", 1},
      {"CPUs = many", 1},
      {"CPUs = 3.7", 3},
      {"CPUs=4", 1},
      {"CPUs = 2 CPUs = 5", 5},
      {"#comment_start# CPUs = 8 #comment_end#", 1},
  };
  const std::string network =
      "{ A (beta[1:2:1];delta[1:2:1]) } [ A + A (alpha[1:2:1];gamma[1:2:1];eta[1:2:1]) ]\n";
  for (const auto& c : cases) {
    read_here(std::string(c.setting) + "\n" + network);
    EXPECT_EQ(number_of_CPUs, c.cpus) << c.setting;
  }
}

}  // namespace
