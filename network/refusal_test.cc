// Every refused input: the status the shell sees, the exact message, and a
// working directory left as it was.
#include "network/refusal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "network/checks.h"
#include "network/reader.h"
#include "network/tables.h"
#include "testing/child_process.h"
#include "testing/helpers.h"

namespace {

// Nodes A and B as four words: each name, then its group with no space inside. The messages that
// give word positions count on this: in "{ " + n + " } [ " the opening brace is word 1, the nodes
// are words 2 to 5, "}" is word 6 and "[" is word 7.
const char kNodes[] = "A (beta[0.001:2:0.1];delta[1:2:1]) B (beta[0.001:2:0.001];delta[1:2:1])";
// Ranges read start:step:stop, so [1:2:1] starts and stops at 1 and stands for a single value.
// Three parameters are what a link takes, which leaves the cases built on this group to be refused
// for something else.
const char kLink[] = "(alpha[1:2:1];gamma[1:2:1];eta[1:2:1])";
// One activation link, which is named AaB, so its parameters appear in the messages as alpha_AaB,
// gamma_AaB and eta_AaB. One side of the + has to be a std::string, since two char arrays cannot
// be added.
const std::string kReactions = std::string("A + B ") + kLink;

// Every brace and bracket gets a line of its own, so the reader meets it as a separate word.
std::string network(const std::string& nodes, const std::string& reactions,
                    const std::string& tail = "") {
  // The tail follows the last line end and so lies outside both blocks: "C}" there is a brace
  // glued to a name, "CPUs" an unfinished CPU count. With the default tail the input ends after
  // the reaction block.
  return "{\n" + nodes + "\n}\n[\n" + reactions + "\n]\n" + tail;
}

// Compared to the byte, with the spaces at both ends; trimming them here would break the match of
// the three spacing messages that share it.
const char kWarning[] = " !!!!!!!!!!!!!!!!!!!!   WARNING   !!!!!!!!!!!!!!!!!!!!  ";
using Lines = std::vector<std::string>;

// The word is given as it stands in the input, such as "{A". The two empty strings in front and
// the one at the end are empty lines of the output, and they count in the comparison.
Lines brace_message(const std::string& word) {
  return {"",
          "",
          kWarning,
          "",
          " Put spaces between parenthesis in the table file. Like that { X Y Z } !",
          " Error at this point " + word,
          ""};
}
// Differs from brace_message in its example line only, so a mix-up of the two kinds of block in
// the reader shows as a failed comparison.
Lines bracket_message(const std::string& word) {
  return {"",
          "",
          kWarning,
          "",
          " Put spaces between parenthesis in the table file. Like that [ X + Y  X + Z  Z - Y ] !",
          " Error at this point " + word,
          ""};
}
// Also expected for a whole link group that holds a sign: in "(alpha[1e-3:2:1];…" the minus of the
// exponent is enough. Small link values in the other cases therefore have to be written out, as
// 0.0000000004, while node groups may hold 4e-10.
Lines sign_message(const std::string& word) {
  return {
      "",
      "",
      kWarning,
      "",
      " Put spaces between SPECIES & +/- in the table file. Like that [ X + Y  X + Z  Z - Y ] !",
      " Error at this point " + word,
      ""};
}
// Takes the node's name alone. In the case that expects it the closing brace is glued to the
// group, so that word ends in "}" where a ")" belongs.
Lines node_group_message(const std::string& node) {
  return {
      "", "",
      " !!!!!!!!!!!!!!!!!!!!      WARNING, here DO NOT put spaces between ROUND parenthesis and "
      "all the arguments. Like that (beta_A[0.001:2:0.001];delta_A[1:2:1]) !",
      "Error in node " + node, ""};
}
// Takes the text in front of the group with its spaces: "A + B " keeps the one at its end, and a
// group that comes first in a file-opening block gives "  [ ". Trimming the argument would break
// the match.
Lines link_group_message(const std::string& reaction) {
  return {
      "", "",
      " !!!!!!!!!!!!!!!!!!!!      WARNING, here DO NOT put spaces between ROUND parenthesis and "
      "all the arguments. Like that "
      "(alpha_AaB[1:2:1];beta_AaB[0.001:2:0.001];delta_AaB[1:2:1];"
      "gamma_AaB[1:2:1];eta_AaB[1:2:1]) !",
      "Error in reaction " + reaction, ""};
}
// The status stays with the case, because the same text goes with 144 for a node parameter and
// with 120 for a link parameter. It is also expected for a value that only turns into zero: 4e-10
// written with nine decimals is 0.000000000, and the field x reads as 0.
Lines zero(const std::string& name) {
  return {"Error !", "Please avoid to set any parameter to zero.",
          "Keep it low but not zero. It messes up with the logarithmic ratios computed later.",
          "Error at " + name};
}
// Start and stop are the first and the third number: beta[0.1:2:0.001] starts at 0.1, above its
// stop 0.001. Nodes and links share the status 13.
Lines order(const std::string& name) {
  return {"Error !", "Wrong parameter starting point, p_start must be smaller than p_stop.",
          "Error at " + name};
}
// The step is a factor, so 1 would repeat a value and 0.5 would shrink it. A node is refused for
// it even when its start equals its stop, as delta[1:1:1] shows.
Lines step(const std::string& name) {
  return {"Error !",
          "Chose p_step larger than 1. This is the factor by which the parameter is increased at "
          "every run of the parameter screen.",
          "Error at " + name};
}
// Expected for negative numbers, zero having its own message. In beta[-1:2:1] the start -1 is
// below the stop 1 and the step is 2, so the order and step messages do not apply and the sign
// decides.
Lines sign(const std::string& name) {
  return {"Error !", "Wrong parameter starting point, all must be larger than 0.",
          "Error at " + name};
}
// Nine decimals resolve steps of 1e-9. The range beta[1e-9:1.5:1e-8] has 1e-9 * 1.5 = 1.5e-9 as
// its second value, which rounds to 0.000000002, a third too much. Values down to 5e-10 land here,
// as they round up to 0.000000001; smaller ones become zero and get the zero message.
Lines decimals(const std::string& what, const std::string& smallest, const std::string& name) {
  return {"Error !", "The parameter sets are written with 9 decimals, " + what + ".",
          "The smallest value that works for this range is " + smallest + ".", "Error at " + name};
}
// The name includes its owner, since beta alone occurs in several nodes. Two groups of a node A
// both give beta_A, and two links A + B both give alpha_AaB; the message names the first entry of
// the list that comes back.
Lines repeated(const std::string& name) {
  return {"Error !", "Parameter name repeated, give each parameter a different name.",
          "Maybe due to duplicated node or duplicated reaction link.", "Error at " + name};
}
// The refusals without a text of their own: one line between empty lines.
Lines plain(const std::string& line) { return {"", "Error ! " + line, ""}; }

// Begins with a space because it continues a sentence: the cases put the quoted name in front of
// it and, for a parameter, its owner too.
const char kNameForm[] =
    " is not allowed: names are ASCII letters, digits and underscores, beginning with a letter "
    "or an underscore.";

// Decides how the output is compared: a kReader message must be the whole output, a kChecks
// message only its end. A case under the wrong stage fails even when its status and message are
// right.
enum Stage { kReader, kChecks };  // kChecks: the listing is printed before the message

// The cases fill the fields by position, so their order here is part of the table. The path stands
// last with a default, because only the cases about the file itself give another one.
struct RefusedCase {
  const char* label;
  std::string input;
  Stage stage;
  // The value after exit_status::seen_by_shell, not the one in the Refusal. A shell sees the low
  // eight bits of an exit value, so the entries lie between 1 and 255; 0 is left for input that
  // passes.
  int status;
  // The lines of the refusal alone; the listing that precedes it in the kChecks cases is not part
  // of them.
  Lines message;
  // Handed to load_network, while the test writes the input to in.inp whatever stands here. The
  // missing-file case names a file that is never written, the directory case names "/".
  const char* path = "in.inp";
};

// A case that breaks two rules pins the order of the checks. In "node range pass before link range
// pass" the node has delta[2:2:1], start above stop, and the link has a step of 1; the expected 13
// with delta_A says that nodes are gone through first. The list is built anew at every call.
std::vector<RefusedCase> refused_cases() {
  // Copies as std::string, because the cases write "{ " + n and link + "x", which char arrays
  // would not allow.
  const std::string n = kNodes, r = kReactions, link = kLink;
  // A complete node group of two single-valued ranges, for cases that are refused for something
  // other than the values in it.
  const std::string one = "(beta[1:2:1];delta[1:2:1])";
  return {
      // Spacing of braces, brackets, signs and groups.
      {"{A outside the blocks", "{A " + network(n, r), kReader, 123, brace_message("{A")},
      {"C} outside the blocks", network(n, r, "C}"), kReader, 123, brace_message("C}")},
      {"[A outside the blocks", "[A " + network(n, r), kReader, 123, bracket_message("[A")},
      {"B] outside the blocks", network(n, r, "B]"), kReader, 123, bracket_message("B]")},
      {"X+Y in a reaction block", network(n, "X+Y " + link), kReader, 123, sign_message("X+Y")},
      {"negative exponent in a link group",
       network(n, "A + B (alpha[1e-3:2:1];gamma[1:2:1];eta[1:2:1])"), kReader, 123,
       sign_message("(alpha[1e-3:2:1];gamma[1:2:1];eta[1:2:1])")},
      {"node group glued to the closing brace", "{ A (beta[1:2:1];delta[1:2:1])}\n[ " + r + " ]",
       kReader, 123, node_group_message("A")},
      {"link group not ended by a round bracket", network(n, "A + B " + link + "x"), kReader, 123,
       link_group_message("A + B ")},
      {"link group first in a file-opening block", "[ (alpha[1:2:1] ]", kReader, 123,
       link_group_message("  [ ")},
      // Values of nodes, then of links.
      {"zero in a node step", network("A (beta[1:2:1];delta[1:0:1])", r), kChecks, 144,
       zero("delta_A")},
      {"node start too small to be written", network("A (beta[4e-10:2:1];delta[1:2:1])", r),
       kChecks, 144, zero("beta_A")},
      {"a field x reads as zero", network("A (beta[x:2:1];delta[1:2:1])", r), kChecks, 144,
       zero("beta_A")},
      {"zero in a link stop", network(n, "A + B (alpha[1:2:1];gamma[1:2:0];eta[1:2:1])"), kChecks,
       120, zero("gamma_AaB")},
      {"link start too small to be written",
       network(n, "A + B (alpha[1:2:1];gamma[0.0000000004:2:1];eta[1:2:1])"), kChecks, 120,
       zero("gamma_AaB")},
      {"node start above stop", network("A (beta[0.1:2:0.001];delta[1:2:1])", r), kChecks, 13,
       order("beta_A")},
      {"node constant with step 1", network("A (beta[1:2:1];delta[1:1:1])", r), kChecks, 244,
       step("delta_A")},
      {"node start negative", network("A (beta[-1:2:1];delta[1:2:1])", r), kChecks, 249,
       sign("beta_A")},
      {"link start above stop", network(n, "A + B (alpha[0.1:2:0.001];gamma[1:2:1];eta[1:2:1])"),
       kChecks, 13, order("alpha_AaB")},
      {"varied link with step below 1",
       network(n, "A + B (alpha[1:2:1];gamma[1:0.5:2];eta[1:2:1])"), kChecks, 244,
       step("gamma_AaB")},
      {"node range pass before link range pass",
       network("A (beta[1:2:1];delta[2:2:1]) B " + one,
               "A + B (alpha[1:1:1];gamma[1:2:1];eta[1:2:1])"),
       kChecks, 13, order("delta_A")},
      // Values the nine decimals of the parameter table cannot carry.
      {"node values 33 % off in the table", network("A (beta[1e-9:1.5:1e-8];delta[1:2:1])", r),
       kChecks, 122, decimals("1.5e-09 would be written as 0.000000002", "5e-07", "beta_A")},
      {"constant node value half off", network("A (beta[1:2:1];delta[5e-10:2:5e-10])", r), kChecks,
       122, decimals("5e-10 would be written as 0.000000001", "5e-07", "delta_A")},
      {"link values written alike",
       network(n, "A + B (alpha[1:2:1];gamma[0.000001:1.0001:0.000002];eta[1:2:1])"), kChecks, 122,
       decimals("1e-06 and 1.0001e-06 would both be written as 0.000001000", "2e-05", "gamma_AaB")},
      {"a step the screening script would take as 1",
       network(n, "A + B (alpha[1:2:1];gamma[0.001:1.0000001:0.002];eta[1:2:1])"),
       kChecks,
       122,
       {"Error !",
        "The screening script writes numbers with 6 significant digits, so the step 1.0000001 "
        "would be taken as 1.",
        "The smallest step that works is 1.00001.", "Error at gamma_AaB"}},
      // Repeated and reserved names.
      {"node A twice with the same names", network("A " + one + " A " + one, "A + A " + link),
       kChecks, 239, repeated("beta_A")},
      {"two reactions A + B", network(n, r + " " + r), kChecks, 239, repeated("alpha_AaB")},
      // Names of the user's own, read by position: the node's y_AaB is repeated by the links,
      // whose own first repetition would be x_AaB.
      {"node names come first in the repetition list",
       network("A " + one + " B " + one + " AaB (y[1:2:1];d[1:2:1])",
               "A + B (x[1:2:1];y[1:2:1];z[1:2:1]) A + B (x[1:2:1];y[1:2:1];z[1:2:1])"),
       kChecks, 239, repeated("y_AaB")},
      {"a name the solver declares",
       network("enough (t[1:2:1];d[1:2:1])", "enough + enough " + link), kChecks, 3,
       plain("The parameter name \"t_enough\" is reserved: the generated solver "
             "declares it itself.")},
      {"another name the solver declares",
       network("of_Equations (Number[1:2:1];d[1:2:1])", "of_Equations + of_Equations " + link),
       kChecks, 3,
       plain("The parameter name \"Number_of_Equations\" is reserved: the generated "
             "solver declares it itself.")},
      {"a C++ keyword", network("cast (static[1:2:1];d[1:2:1])", "cast + cast " + link), kChecks, 3,
       plain("The parameter name \"static_cast\" is reserved: it is a C++ keyword.")},
      {"a standard type name", network("t (size[1:2:1];d[1:2:1])", "t + t " + link), kChecks, 3,
       plain("The parameter name \"size_t\" is reserved: the generated solver uses it from the "
             "standard library.")},
      {"the numerical library's prefix", network("x (gsl[1:2:1];d[1:2:1])", "x + x " + link),
       kChecks, 3,
       plain("The parameter name \"gsl_x\" is reserved: names beginning with gsl_ or GSL_ belong "
             "to the numerical library of the solver.")},
      {"a double underscore first", network("A (__b[1:2:1];d[1:2:1])", "A + A " + link), kChecks, 3,
       plain("The parameter name \"__b_A\" is reserved: C++ reserves names beginning with \"__\" "
             "or with \"_\" and a capital letter.")},
      {"underscore and capital", network("A (_K[1:2:1];d[1:2:1])", "A + A " + link), kChecks, 3,
       plain("The parameter name \"_K_A\" is reserved: C++ reserves names beginning with \"__\" "
             "or with \"_\" and a capital letter.")},
      // Declared by the system headers the solver includes (listed from them at build time).
      {"a type of the time header", network("t (time[1:2:1];d[1:2:1])", "t + t " + link), kChecks,
       3,
       plain("The parameter name \"time_t\" is reserved: a header that the generated programs "
             "include declares it.")},
      {"a macro of the POSIX headers", network("OK (R[1:2:1];d[1:2:1])", "OK + OK " + link),
       kChecks, 3,
       plain("The parameter name \"R_OK\" is reserved: a header that the generated programs "
             "include declares it.")},
      {"a type of the POSIX headers", network("t (mode[1:2:1];d[1:2:1])", "t + t " + link), kChecks,
       3,
       plain("The parameter name \"mode_t\" is reserved: a header that the generated programs "
             "include declares it.")},
      {"a lock macro", network("EX (LOCK[1:2:1];d[1:2:1])", "EX + EX " + link), kChecks, 3,
       plain("The parameter name \"LOCK_EX\" is reserved: a header that the generated programs "
             "include declares it.")},
      {"a name of the screening script",
       network("A " + one + " A_start (beta[1:2:1];delta[1:2:1])", "A + A " + link), kChecks, 3,
       plain("The parameter name \"beta_A_start\" is reserved: the screening script holds the "
             "range of beta_A under this name.")},
      {"a keyword of the diagram", network("Node " + one, "Node + Node " + link), kChecks, 3,
       plain("The node name \"Node\" is reserved: it is a keyword of the network diagram "
             "description.")},
      // The input file itself.
      {"missing file", network(n, r), kReader, 2,
       plain("The input file \"missing.inp\" cannot be opened."), "missing.inp"},
      {"a directory", network(n, r), kReader, 2, plain("The input file \"/\" cannot be read."),
       "/"},
      // Names outside the form.
      {"node name glued to its group", network("A(beta[1:2:1];delta[1:2:1])", r), kReader, 3,
       plain("The node name \"A(beta[1:2:1];delta[1:2:1])\"" + std::string(kNameForm))},
      {"node name beginning with a digit", network("1A " + one, r), kReader, 3,
       plain("The node name \"1A\"" + std::string(kNameForm))},
      {"node name with a non-ASCII letter", network("\xc3\xa9 " + one, r), kReader, 3,
       plain("The node name \"\xc3\xa9\"" + std::string(kNameForm))},
      {"parameter name with a dot", network("A (be.ta[1:2:1];delta[1:2:1])", r), kReader, 3,
       plain("The parameter name \"be.ta\" of node A" + std::string(kNameForm))},
      {"link parameter name with a dollar",
       network(n, "A + B (alpha[1:2:1];ga$mma[1:2:1];eta[1:2:1])"), kReader, 3,
       plain("The parameter name \"ga$mma\" of reaction A + B" + std::string(kNameForm))},
      // Malformed input.
      {"node block without its closing word", "{ " + n, kReader, 123,
       plain("The node block opened at word 1 has no separate closing word \"}\".")},
      {"reaction block without its closing word", "{ " + n + " } [ " + r, kReader, 123,
       plain("The reaction block opened at word 7 has no separate closing word \"]\".")},
      {"empty node block", "{ } [ " + r + " ]", kReader, 123,
       plain("The node block opened at word 1 is empty.")},
      {"empty reaction block", "{ " + n + " } [ ]", kReader, 123,
       plain("The reaction block opened at word 7 is empty.")},
      {"a block inside a block", "{ " + n + " [ " + r + " ] }", kReader, 123,
       plain("The node block opened at word 1 holds the opening word \"[\" of another block at "
             "word 6.")},
      {"comment without its end", network(n, r, "#comment_start# CPUs = 2"), kReader, 123,
       plain("The comment opened at word 13 (\"#comment_start#\") has no \"#comment_end#\" after "
             "it.")},
      {"CPUs as the last word", network(n, r, "CPUs"), kReader, 123,
       plain("The file ends with \"CPUs\": give the CPU count as \"CPUs = n\".")},
      {"CPUs = as the last words", network(n, r, "CPUs ="), kReader, 123,
       plain("The file ends with \"CPUs =\": the CPU count is missing.")},
      {"no reaction", "{ " + n + " }", kReader, 123,
       plain("The input file holds no reaction in \"[ ]\".")},
      {"no node", "[ " + r + " ]", kReader, 123,
       plain("The input file declares no node in \"{ }\".")},
      {"node without its group", network("A B " + one, r), kReader, 123,
       plain("The node A has no parameter group.")},
      {"more node names than groups", network("A " + one + " B", r), kReader, 123,
       plain("The node B has no parameter group.")},
      {"a group without its node", network(one + " A " + one, r), kReader, 123,
       plain("The parameter group (beta[1:2:1];delta[1:2:1]) belongs to no node.")},
      {"reaction without its group", network(n, "A + B " + r), kReader, 123,
       plain("The reaction A + B has no parameter group.")},
      {"reaction of two words", network(n, "A B " + link), kReader, 123,
       plain("The words \"A B\" before the parameter group " + link +
             " are no reaction: write source, + or -, target.")},
      {"a group without its reaction", network(n, link + " " + r), kReader, 123,
       plain("The parameter group " + link + " belongs to no reaction.")},
      {"parameters without semicolon", network("A (beta[1:2:1]delta[1:2:1])", r), kReader, 123,
       plain("The parameter group (beta[1:2:1]delta[1:2:1]) of node A is malformed: the range of "
             "beta must be followed by \";\" or the closing \")\".")},
      {"range without its closing bracket", network("A (beta[1:2:1;delta[1:2:1])", r), kReader, 123,
       plain("The parameter group (beta[1:2:1;delta[1:2:1]) of node A is malformed: the range of "
             "beta holds something other than numbers and \":\".")},
      {"parameter without a range", network(n, "A + B (alpha;gamma[1:2:1];eta[1:2:1])"), kReader,
       123,
       plain("The parameter group (alpha;gamma[1:2:1];eta[1:2:1]) of reaction A + B is malformed: "
             "\"alpha;gamma\" is not a parameter name followed by its range.")},
      {"empty number field", network("A (beta[1::3];delta[1:2:1])", r), kReader, 123,
       plain("The parameter group (beta[1::3];delta[1:2:1]) of node A is malformed: the range of "
             "beta has an empty number field.")},
      // Number fields that are no number the screen can take.
      {"a decimal comma", network("A (beta[0,5:2:0,5];delta[1:2:1])", r), kReader, 123,
       plain("The parameter group (beta[0,5:2:0,5];delta[1:2:1]) of node A is malformed: the "
             "range of beta holds \"0,5\", which is no number: write decimals with a point "
             "(0.5).")},
      {"a decimal comma after a digit",
       network(n, "A + B (alpha[1:1,5:3];gamma[1:2:1];eta[1:2:1])"), kReader, 123,
       plain("The parameter group (alpha[1:1,5:3];gamma[1:2:1];eta[1:2:1]) of reaction A + B is "
             "malformed: the range of alpha holds \"1,5\", which is no number: write decimals "
             "with a point (1.5).")},
      {"nan", network("A (beta[nan:2:1];delta[1:2:1])", r), kReader, 123,
       plain("The parameter group (beta[nan:2:1];delta[1:2:1]) of node A is malformed: the range "
             "of beta holds \"nan\", which is no finite number.")},
      {"inf", network("A (beta[1:2:inf];delta[1:2:1])", r), kReader, 123,
       plain("The parameter group (beta[1:2:inf];delta[1:2:1]) of node A is malformed: the range "
             "of beta holds \"inf\", which is no finite number.")},
      {"beyond the largest double", network("A (beta[1:2:1e400];delta[1:2:1])", r), kReader, 123,
       plain("The parameter group (beta[1:2:1e400];delta[1:2:1]) of node A is malformed: the "
             "range of beta holds \"1e400\", which is too large a number: the largest is "
             "1.79769e+308.")},
      {"a number and letters", network("A (beta[1:2x:1];delta[1:2:1])", r), kReader, 123,
       plain("The parameter group (beta[1:2x:1];delta[1:2:1]) of node A is malformed: the range "
             "of beta holds \"2x\", which is no number.")},
      {"below the smallest double reads as 0", network("A (beta[1e-400:2:1];delta[1:2:1])", r),
       kChecks, 144, zero("beta_A")},
      // What the later steps cannot take.
      {"node with three parameters", network("A (beta[1:2:1];delta[1:2:1];x[1:2:1])", r), kReader,
       4,
       plain("The node A has 3 parameters; a node takes exactly 2 (basal level, decay "
             "constant).")},
      {"link with two parameters", network(n, "A + B (alpha[1:2:1];gamma[1:2:1])"), kReader, 4,
       plain(
           "The link AaB has 2 parameters; a link takes exactly 3 (scaling factor, affinity, Hill "
           "coefficient).")},
      {"range of two numbers", network("A (beta[1:2];delta[1:2:1])", r), kReader, 4,
       plain("The parameter beta_A has 2 numbers; a range takes start:step:stop.")},
      {"range of four numbers", network("A (beta[1:2:1:5];delta[1:2:1])", r), kReader, 4,
       plain("The parameter beta_A has 4 numbers; a range takes start:step:stop.")},
      {"negative CPU count", network(n, r, "CPUs = -2"), kReader, 5,
       plain("The CPU count -2 is negative: give \"CPUs = n\" with n at least 1.")},
      {"CPU count beyond the int range", network(n, r, "CPUs = 99999999999"), kReader, 5,
       plain("The CPU count 99999999999 is beyond what a launch can start: give \"CPUs = n\" "
             "with n at most 2147483647.")},
  };
}

// The fuzz target starts from these inputs: scripts/fuzz asks for them here.
void write_fuzz_seeds() {
  // Without this variable, as in an ordinary test run, nothing is written.
  const char* dir = std::getenv("PELMARIN_FUZZ_SEEDS");
  if (dir == nullptr) return;
  // Seeds are numbered from 1 in table order, so a case put in the middle renames all later ones.
  // Only the input is written: the seeds of the missing file and of the directory hold a valid
  // network, since their refusal comes from the path.
  int n = 0;
  for (const RefusedCase& c : refused_cases())
    write_file(std::string(dir) + "/refused_" + std::to_string(++n) + ".inp", c.input);
}

// What the entry steps print of a refusal before they end the process.
std::string printed(const Refusal& refusal) {
  // An empty line becomes a bare line end, so plain("x") gives "\nError ! x\n\n". The status is
  // not part of the text. This has to agree with what refuse prints, which the second test
  // compares with a real process.
  std::string text;
  for (const std::string& line : refusal.lines) text += line + "\n";
  return text;
}

// The steps of a run up to the screen's size, the refusals as values: the
// status the shell would see and everything printed up to the refusal.
struct Outcome {
  // Stays 0 only when neither the reader nor the checks refuse; no case expects that, so input
  // wrongly accepted fails on the status.
  int status = 0;
  std::string out;
};

// Uses load_network and check_input, which return a refusal, in place of the entry steps, which
// end the process. That lets all cases run one after another in the test's own process.
Outcome read_and_check(const std::string& path) {
  // The tables outlive a call, and a refused load leaves them partly filled. Each case must start
  // from empty ones, or names of the case before could turn up as repeated.
  reset_network_tables();
  std::ostringstream out;
  // A filled optional means refused. Nothing has been listed at this point, so the refusal is the
  // whole output.
  if (Refused refused = load_network(path))
    return {exit_status::seen_by_shell(refused->status), printed(*refused)};
  // Must come between loading and checking: the kChecks cases expect the listing in front of the
  // message.
  print_network_listing(out);
  if (Refused refused = check_input())
    return {exit_status::seen_by_shell(refused->status), out.str() + printed(*refused)};
  // Reached only by input that passes both steps; its text then helps to explain the failure, as
  // the test prints the output beside the wrong status.
  calculate_complexity_to(out);
  return {0, out.str()};
}

// Runs every case in a directory of its own and checks status, text and directory. The EXPECT
// checks let the remaining cases run after a failure, and the label tells which one failed.
TEST(Refusals, StatusMessageAndNoFile) {
  // Comes before the first ScratchDir, so that a relative seed directory counts from where the
  // test starts.
  write_fuzz_seeds();
  for (const RefusedCase& c : refused_cases()) {
    ScratchDir dir;
    write_file("in.inp", c.input);
    // Taken after in.inp is written, so the file is in both listings and only what the steps add
    // or remove makes a difference.
    const std::vector<std::string> before = list_dir(".");
    // No process is started here: child is the outcome of a call in this process.
    const Outcome child = read_and_check(c.path);
    EXPECT_EQ(child.status, c.status) << c.label << "\n" << child.out;
    const std::string message = join_lines(c.message);
    if (c.stage == kReader) {
      // Equality also proves that no listing was printed before the reader's refusal.
      EXPECT_EQ(child.out, message) << c.label;
    } else {
      // rfind with position 0 can match at the very start only, which makes this a test for the
      // prefix. It shows that the reader accepted the input and the refusal came from the checks.
      EXPECT_EQ(child.out.rfind("\n*** Nodes ***\n", 0), 0u) << c.label << "\n" << child.out;
      // Guards the subtraction below: with a shorter output the unsigned difference would wrap
      // around and substr would throw. Being an ASSERT, it ends the whole test, so later cases are
      // not run.
      ASSERT_GE(child.out.size(), message.size()) << c.label;
      EXPECT_EQ(child.out.substr(child.out.size() - message.size()), message) << c.label;
    }
    EXPECT_EQ(list_dir("."), before) << c.label;
  }
}

// The entry steps end the process with the refusal: its lines, then its status.
TEST(Refusals, TheEntryStepsPrintAndExit) {
  ScratchDir dir;
  write_file("in.inp", network(kNodes, "A + B (alpha[1:2:1];gamma[1:2:1])"));
  // reading1 ends the process when it refuses, which would take the test program with it; hence
  // the child.
  const ChildResult child = run_in_child([] {
    reset_network_tables();
    reading1("in.inp");
  });
  EXPECT_EQ(child.status, 4);
  // Only the refusal appears, although reading1 also prints the listing: the wrong parameter count
  // is found while reading, before anything is listed.
  EXPECT_EQ(child.out,
            "\nError ! The link AaB has 2 parameters; a link takes exactly 3 (scaling factor, "
            "affinity, Hill coefficient).\n\n");
  // Replaces the first input. A start of 0 is well formed, so read_network returns and
  // input_error_check is the step that ends the process.
  write_file("in.inp", network(kNodes, "A + B (alpha[1:2:1];gamma[1:2:1];eta[0:2:1])"));
  const ChildResult checked = run_in_child([] {
    reset_network_tables();
    read_network("in.inp");
    input_error_check();
  });
  EXPECT_EQ(checked.status, 120);
  // The message stands at the very start because read_network prints no listing, unlike the
  // kChecks cases of the table.
  EXPECT_EQ(checked.out.rfind("Error !\nPlease avoid to set any parameter to zero.\n", 0), 0u)
      << checked.out;
}

}  // namespace
