// The circuits of the interaction graph and the listing's line.
#include "steadystate/circuits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/network_builder.h"

namespace {

const std::vector<double> kOne{1, 2, 1};

// Nodes named by the letters, links "A-B" (A inhibits B) or "A+B".
void build(const std::string& nodes, const std::vector<std::string>& links) {
  clear_test_network();
  for (char node : nodes) add_test_node(std::string(1, node), {{"beta", kOne}, {"delta", kOne}});
  for (const std::string& link : links)
    add_test_link(link.substr(0, 1), link[1], link.substr(2),
                  {{"alpha", kOne}, {"gamma", kOne}, {"eta", kOne}});
}

struct Case {
  const char* name;
  std::string nodes;
  std::vector<std::string> links;
  std::string line;
  bool multistable, oscillates;
};

TEST(Circuits, SignsCountsAndTheListingLine) {
  const std::vector<Case> cases = {
      {"ring of three inhibitions",
       "ABC",
       {"A-B", "B-C", "C-A"},
       "Positive circuits: none; negative circuits: A-B-C-A",
       false,
       true},
      {"toggle switch",
       "AB",
       {"A-B", "B-A"},
       "Positive circuits: A-B-A; negative circuits: none",
       true,
       false},
      {"self-activation",
       "A",
       {"A+A"},
       "Positive circuits: A+A; negative circuits: none",
       true,
       false},
      // a negative self-link alone cannot make an oscillation
      {"self-inhibition",
       "A",
       {"A-A"},
       "Positive circuits: none; negative circuits: A-A",
       false,
       false},
      {"example network",
       "ABC",
       {"A+B", "B+C", "C-B"},
       "Positive circuits: none; negative circuits: B+C-B",
       false,
       true},
      {"a chain",
       "ABC",
       {"A+B", "B-C"},
       "Positive circuits: none; negative circuits: none",
       false,
       false},
      // the circuit is written from its first node, whatever link closes it
      {"mixed ring",
       "ABC",
       {"C+A", "A-B", "B+C"},
       "Positive circuits: none; negative circuits: A-B+C+A",
       false,
       true},
      // two links between the same nodes make two circuits
      {"parallel links",
       "AB",
       {"A+B", "A-B", "B+A"},
       "Positive circuits: A+B+A; negative circuits: A-B+A",
       true,
       true},
  };
  for (const Case& c : cases) {
    build(c.nodes, c.links);
    const CircuitCensus census = find_circuits();
    EXPECT_EQ(circuits_line(census), c.line) << c.name;
    EXPECT_EQ(census.can_be_multistable(), c.multistable) << c.name;
    EXPECT_EQ(census.can_oscillate(), c.oscillates) << c.name;
    EXPECT_TRUE(census.complete) << c.name;
  }
}

// Every pair of four nodes linked both ways by an activation: the circuits are
// the 6 two-cycles, the 8 three-cycles and the 6 four-cycles, all positive.
TEST(Circuits, CountsEveryCircuitOnceAndShowsTheFirstFew) {
  std::vector<std::string> links;
  for (char s : std::string("ABCD"))
    for (char t : std::string("ABCD"))
      if (s != t) links.push_back(std::string(1, s) + "+" + t);
  build("ABCD", links);
  const CircuitCensus census = find_circuits();
  EXPECT_EQ(census.positive_count, 20);
  EXPECT_EQ(census.negative_count, 0);
  EXPECT_EQ(circuits_line(census),
            "Positive circuits: A+B+A, A+C+A, A+D+A, ... (20 in all); "
            "negative circuits: none");
}

// A ring of forty nodes: its one circuit, cut in the listing.
TEST(Circuits, ALongCircuitIsCut) {
  clear_test_network();
  for (int i = 0; i < 40; ++i)
    add_test_node("N" + std::to_string(i), {{"beta", kOne}, {"delta", kOne}});
  for (int i = 0; i < 40; ++i)
    add_test_link("N" + std::to_string(i), '+', "N" + std::to_string((i + 1) % 40),
                  {{"alpha", kOne}, {"gamma", kOne}, {"eta", kOne}});
  const std::string line = circuits_line(find_circuits());
  EXPECT_EQ(line,
            "Positive circuits: N0+N1+N2+N3+N4+N5+N6+N7+N8+N9+N10+N11+N12+N13+N14+N15+N16...; "
            "negative circuits: none");
}

// A bound on the search: what was seen is a lower bound, and the network is
// taken as possibly multistable and oscillating.
TEST(Circuits, ABoundedSearchSaysAtLeast) {
  std::vector<std::string> links;
  for (char s : std::string("ABCDEF"))
    for (char t : std::string("ABCDEF"))
      if (s != t) links.push_back(std::string(1, s) + "+" + t);
  build("ABCDEF", links);
  const CircuitCensus census = find_circuits(50);
  EXPECT_FALSE(census.complete);
  EXPECT_TRUE(census.can_be_multistable());
  EXPECT_TRUE(census.can_oscillate());
  EXPECT_NE(circuits_line(census).find("(at least "), std::string::npos);
  EXPECT_NE(circuits_line(census).find("negative circuits: none found"), std::string::npos);
}

}  // namespace
