/*
 * Holds the example network of three nodes and three reactions as a fixed commented text and as a
 * function that builds the bare form.
 */
#include "testing/example_texts.h"

const char kExampleInputText[] =
    "#comment_start#\n"
    "Simple 3-node network example\n"
    "#comment_end#\n"
    "\n"
    "#comment_start# \t\t NODES \t\t #comment_end#\n"
    "{\n"
    "A (beta[0.001:2:0.1];delta[1:2:1])\n"
    "B (beta[0.001:2:0.001];delta[1:2:1])\n"
    "C (beta[0.001:2:0.001];delta[1:2:1])\n"
    "}\n"
    "\n"
    "#comment_start# \t\t REACTIONS \t\t #comment_end#\n"
    "[\n"
    "A + B (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\n"
    "B + C (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\n"
    "C - B (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\n"
    "]\n"
    "\n"
    "#comment_start# \t\t Number of CPU cores to be used \t #comment_end#\n"
    "CPUs = 1\n"
    "\n";

// `beta_a` goes between the brackets unchanged, so it must be a whole range. With "0.001:2:0.1"
// and 1 CPU the result has the same nodes, reactions and CPU line as kExampleInputText.
std::string example_input(const std::string& beta_a, int cpus) {
  return "{\nA (beta[" + beta_a +
         "];delta[1:2:1])\nB (beta[0.001:2:0.001];delta[1:2:1])\n"
         "C (beta[0.001:2:0.001];delta[1:2:1])\n}\n[\n"
         "A + B (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\n"
         "B + C (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\n"
         "C - B (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\n]\nCPUs = " +
         std::to_string(cpus) + "\n";
}
