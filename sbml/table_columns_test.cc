/*
 * Feeds result maps to the reader as text and to the matcher as files, and compares the columns
 * and the exact wording of the faults. Small maps come from one helper that surrounds the wanted
 * section with lines from its neighbours, so the cases that use it also test where reading starts
 * and stops. The map of a real run is taken from the expected output kept for the result map.
 */
#include "sbml/table_columns.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "testing/expected_text.h"
#include "testing/helpers.h"

namespace {

using Strings = std::vector<std::string>;

ResultMapColumns read_text(const std::string& text) {
  std::istringstream in(text);
  return read_result_map(in);
}

// The section of a map with these parameter and node columns, numbered as given.
std::string section(const std::vector<std::pair<std::string, std::string>>& lines) {
  // The neighbouring sections hold lines shaped like column lines. Reading "beta_A -> 0" or "alpha
  // -> $8" would break the numbering and turn up as a fault.
  std::string text = "0. Indexes\nA (N0) -> 0\nbeta_A -> 0\n\n1. SteadyState.dat\n";
  for (const auto& line : lines) text += line.first + " -> " + line.second + "\n";
  return text + "\n2. Sensitivity.dat\nS[A,VarPar] -> $1\nalpha -> $8\n";
}

TEST(TableColumns, ReadsTheMapARunWrites) {
  const ResultMapColumns map =
      read_text(expected_text("resultmap/testdata/resultmap.txt.expected"));
  EXPECT_EQ(map.fault, "");
  EXPECT_EQ(map.parameters, (Strings{"alpha_AaB", "alpha_BaC", "alpha_CiB", "beta_A", "beta_B",
                                     "beta_C", "delta_A", "delta_B", "delta_C", "gamma_AaB",
                                     "gamma_BaC", "gamma_CiB", "eta_AaB", "eta_BaC", "eta_CiB"}));
  EXPECT_EQ(map.nodes, (Strings{"A", "B", "C"}));
}

// Each text breaks one rule of the reader: no section, a gap, a parameter after a node, no nodes,
// a column that is no number, and one with too many digits. The last two give the same kind of
// fault as a gap, since a word that cannot be read counts as column 0.
TEST(TableColumns, MapsThatTellNoColumns) {
  const struct {
    std::string text, fault;
  } cases[] = {
      {"", "it has no section \"1. SteadyState.dat\""},
      {section({{"beta_A", "$1"}, {"delta_A", "$3"}, {"A (N0)", "$4"}}),
       "its column of delta_A is $3 where $2 comes next"},
      {section({{"beta_A", "$1"}, {"A (N0)", "$2"}, {"delta_A", "$3"}}),
       "it lists the parameter delta_A after the nodes"},
      {section({{"beta_A", "$1"}, {"delta_A", "$2"}}),
       "its section \"1. SteadyState.dat\" names no parameter or no node column"},
      {section({{"beta_A", "$x"}}), "its column of beta_A is $x where $1 comes next"},
      {section({{"beta_A", "$99999999999999999999"}}),
       "its column of beta_A is $99999999999999999999 where $1 comes next"},
  };
  for (const auto& c : cases) {
    const ResultMapColumns map = read_text(c.text);
    EXPECT_EQ(map.fault, c.fault) << c.text;
    // Some cases fail after good lines have been read, and even then no names may be left in the
    // result.
    EXPECT_TRUE(map.parameters.empty() && map.nodes.empty()) << c.text;
  }
}

TEST(TableColumns, MatchedByName) {
  ScratchDir dir;
  write_file("map", section({{"beta_A", "$1"},
                             {"delta_A", "$2"},
                             {"beta_B", "$3"},
                             {"delta_B", "$4"},
                             {"A (N0)", "$5"},
                             {"B (N1)", "$6"}}));
  // The network lists its names in another order than the map, so taking columns by position would
  // give wrong values.
  const TableColumns matched =
      match_table_columns("map", {"beta_B", "beta_A", "delta_B", "delta_A"}, {"B", "A"}, "in.inp");
  EXPECT_EQ(matched.fault, "");
  // beta_B is $3 in the map, so its zero-based column is 2; beta_A, in $1, gets 0.
  EXPECT_EQ(matched.parameter, (std::vector<std::size_t>{2, 0, 3, 1}));
  // B is $6 but the second of the nodes, hence 1 and not 5.
  EXPECT_EQ(matched.node, (std::vector<std::size_t>{1, 0}));

  const std::string other =
      ": the table comes from another network than in.inp (run the screen of in.inp again, "
      "answer E).";
  // One case for each way the names can differ: lacking or extra, parameter or node. In the first
  // and third a table name is extra as well, and the lacking one is reported.
  const struct {
    Strings parameters, nodes;
    std::string fault;
  } cases[] = {
      {{"beta_A", "delta_A", "beta_C", "delta_B"},
       {"A", "B"},
       "The parameter beta_C of in.inp is no column of the steady-state table (map)" + other},
      {{"beta_A", "delta_A", "beta_B"},
       {"A", "B"},
       "The steady-state table has a column delta_B (map), which is no parameter of in.inp" +
           other},
      {{"beta_A", "delta_A", "beta_B", "delta_B"},
       {"A", "C"},
       "The node C of in.inp is no column of the steady-state table (map)" + other},
      {{"beta_A", "delta_A", "beta_B", "delta_B"},
       {"A"},
       "The steady-state table has a column of the node B (map), which is no node of in.inp" +
           other},
  };
  for (const auto& c : cases)
    EXPECT_EQ(match_table_columns("map", c.parameters, c.nodes, "in.inp").fault, c.fault);

  // The network's x is not in this map either, so the expected text also shows that a repeated
  // column is reported before a missing one.
  write_file("twice", section({{"beta_A", "$1"}, {"beta_A", "$2"}, {"A (N0)", "$3"}}));
  EXPECT_EQ(match_table_columns("twice", {"beta_A", "x"}, {"A"}, "in.inp").fault,
            "twice names the column beta_A twice.");
  // No file of this name has been written; the odd wording is just the path "nothing" set into the
  // message.
  EXPECT_EQ(match_table_columns("nothing", {"beta_A"}, {"A"}, "in.inp").fault,
            "There is no nothing to tell the columns of the steady-state table: it is written "
            "with the table by a run of the screen (answer E).");
  // The file exists but is empty, so the reader's own fault appears, wrapped in the matcher's
  // sentence.
  write_file("empty", "");
  EXPECT_EQ(match_table_columns("empty", {"beta_A"}, {"A"}, "in.inp").fault,
            "empty tells no columns of the steady-state table: it has no section \"1. "
            "SteadyState.dat\".");
}

}  // namespace
