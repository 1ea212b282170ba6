/*
 * Checks that the parameter lists hold the same parameters in their different orders, that their
 * pointers lead to the right ranges, and that varied indexes follow column order. The tests share
 * the global tables, so each clears them before adding its own nodes and links.
 */
#include "network/columns.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "testing/network_builder.h"

namespace {

using Strings = std::vector<std::string>;

Strings names_of(const std::vector<ColumnParameter>& parameters) {
  Strings names;
  for (const ColumnParameter& p : parameters) names.push_back(p.name);
  return names;
}

// Two nodes and two links, varied where the name ends in "v": the column order
// interleaves the owners by parameter position, the table order does not.
void build_two_by_two() {
  clear_test_network();
  add_test_node("A", {{"bv", {1, 2, 4}}, {"d", {1, 1, 1}}});
  add_test_node("B", {{"b", {1, 1, 1}}, {"dv", {0.1, 1.5, 20}}});
  add_test_link("A", '+', "B", {{"a", {1, 1, 1}}, {"g", {1, 1, 1}}, {"ev", {1.5, 1.1, 2.5}}});
  // g runs 2:1:2, constant at a value other than 1, so being varied depends on stop against start
  // alone.
  add_test_link("B", '-', "B", {{"av", {1, 3, 9}}, {"g", {2, 1, 2}}, {"e", {1, 1, 1}}});
}

TEST(Columns, TableAndColumnOrderOfTheSameParameters) {
  build_two_by_two();
  const Strings table = {"bv_A",  "d_A",    "b_B",    "dv_B",  "a_AaB",
                         "g_AaB", "ev_AaB", "av_BiB", "g_BiB", "e_BiB"};
  EXPECT_EQ(names_of(node_parameters()), Strings(table.begin(), table.begin() + 4));
  EXPECT_EQ(names_of(link_parameters()), Strings(table.begin() + 4, table.end()));
  EXPECT_EQ(names_of(parameters_in_table_order()), table);
  EXPECT_EQ(all_parameter_names(), table);
  // Position 0 of both links comes first, then position 0 of both nodes, position 1 of both nodes,
  // and the links' positions 1 and 2.
  EXPECT_EQ(names_of(parameters_in_column_order()),
            (Strings{"a_AaB", "av_BiB", "bv_A", "b_B", "d_A", "dv_B", "g_AaB", "g_BiB", "ev_AaB",
                     "e_BiB"}));
  EXPECT_EQ(parameter_count(), table.size());
  // Every view points at the tables' own ranges.
  EXPECT_EQ(*parameters_in_table_order()[3].range, (std::vector<double>{0.1, 1.5, 20}));
  EXPECT_EQ(*parameters_in_column_order()[8].range, (std::vector<double>{1.5, 1.1, 2.5}));
}

TEST(Columns, VariedIndexesCountInColumnOrder) {
  build_two_by_two();
  // Positions of av_BiB, bv_A, dv_B and ev_AaB in the column order above.
  EXPECT_EQ(varied_parameter_indexes(), (std::vector<std::size_t>{1, 2, 5, 8}));
  clear_test_network();
  add_test_node("A", {{"b", {1, 1, 1}}, {"d", {1, 1, 1}}});
  // Constant parameters give no index but still count towards the width.
  EXPECT_TRUE(varied_parameter_indexes().empty());
  EXPECT_EQ(parameter_count(), 2u);
}

}  // namespace
