#include "import/identifiers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

struct Case {
  const char* what;
  Strings nodes;
  std::vector<std::pair<std::size_t, std::size_t>> activations;  // source, target
  Strings names;
};

// Names kept where they can be, and otherwise made plain, free of reserved identifiers and
// of clashes between the parameter names they make.
TEST(PelmarinNames, KeepValidNamesAndGiveTheOthersFreeOnes) {
  const Case cases[] = {
      {"valid names stay", {"A", "B_2", "_x"}, {{0, 1}}, {"A", "B_2", "_x"}},
      {"other characters",
       {"NF-kB", "IL 6", "Ca2+", "p53/MDM2"},
       {},
       {"NF_kB", "IL_6", "Ca2_", "p53_MDM2"}},
      {"a leading digit and an empty name",
       {"14-3-3", "", "\xce\xb1-syn"},
       {},
       {"n14_3_3", "n", "_syn"}},
      {"a diagram keyword", {"node", "Edge"}, {}, {"node_", "Edge_"}},
      {"the plain form of a name another node has", {"NF-kB", "NF_kB"}, {}, {"NF_kB_2", "NF_kB"}},
      {"two names of one plain form", {"a-b", "a+b", "a_b_2"}, {}, {"a_b", "a_b_3", "a_b_2"}},
      // beta_X_start is where the enumeration keeps beta_X's start.
      {"the range names of another parameter", {"X", "X_start"}, {}, {"X", "X_start_2"}},
      // alpha_AaaB of A + aB and of Aa + B.
      {"links whose names meet",
       {"A", "aB", "Aa", "B"},
       {{0, 1}, {2, 3}},
       {"A", "aB", "Aa", "B_2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImportedNetwork network;
    for (const std::string& node : c.nodes) network.node(node);
    for (const auto& [source, target] : c.activations) network.add_link(source, target, true, 1);
    const Strings names = pelmarin_names(network);
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(name_fault(network, names), "");
  }
}

// The names made for a solver identifier or a header's name are free too.
TEST(PelmarinNames, ParameterNamesThatAreIdentifiersOfTheProgramsAreAvoided) {
  ImportedNetwork network;
  network.node("A");
  network.node("B");
  network.add_link(0, 1, true, 1);
  EXPECT_EQ(name_fault(network, {"A", "B"}), "");
  EXPECT_NE(name_fault(network, {"A", "node"}), "");
  EXPECT_NE(name_fault(network, {"A", "A"}), "");
  EXPECT_NE(name_fault(network, {"A-1", "B"}), "");
}

}  // namespace
