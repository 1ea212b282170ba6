/*
 * Turns short parameter lists into entries of the shared network tables. Each builder empties the
 * tables, then registers its nodes and last its links, so the network built last is the one in
 * place. The middle number of a parameter's triple multiplies: {1, 4, 16} stands for 1, 4 and 16.
 */
#include "testing/network_builder.h"

#include "network/registry.h"
#include "network/tables.h"

void clear_test_network() { reset_network_tables(); }

void add_test_node(const std::string& name, const std::vector<TestParam>& params) {
  register_node(name, params);
}

void add_test_link(const std::string& source, char sign, const std::string& target,
                   const std::vector<TestParam>& params) {
  // Any sign other than '+' is registered as an inhibition.
  register_link(source, sign == '+', target, params);
}

void build_example_network() {
  clear_test_network();
  const std::vector<double> one{1, 2, 1};
  // Start equals stop, so this is a single value: the next one, 0.002, would lie past the stop.
  const std::vector<double> low{0.001, 2, 0.001};
  add_test_node("A", {{"beta", {0.001, 2, 0.1}}, {"delta", one}});
  add_test_node("B", {{"beta", low}, {"delta", one}});
  add_test_node("C", {{"beta", low}, {"delta", one}});
  const std::vector<TestParam> link{{"alpha", one}, {"gamma", one}, {"eta", one}};
  add_test_link("A", '+', "B", link);
  add_test_link("B", '+', "C", link);
  add_test_link("C", '-', "B", link);
}

void build_row_endings_screen() {
  clear_test_network();
  // Two values of beta and six of delta (0.1, 0.3, 0.9, 2.7, 8.1, 24.3) make 12 sets; the
  // self-activation multiplies them by 3 * 3, the link to B by 2 * 3 and the one from C by 3,
  // giving 1,944.
  add_test_node("A", {{"beta", {0.05, 10, 0.5}}, {"delta", {0.1, 3, 24.3}}});
  for (const char* node : {"B", "C"})
    add_test_node(node, {{"beta", {0.5, 2, 0.5}}, {"delta", {1, 2, 1}}});
  add_test_link("A", '+', "A", {{"alpha", {1, 4, 16}}, {"gamma", {1, 2, 1}}, {"eta", {1.5, 2, 6}}});
  add_test_link("A", '-', "B",
                {{"alpha", {4, 2, 4}}, {"gamma", {0.1, 10, 1}}, {"eta", {1, 2.5, 6.25}}});
  add_test_link("B", '-', "C",
                {{"alpha", {4, 2, 4}}, {"gamma", {1, 2, 1}}, {"eta", {2.5, 2, 2.5}}});
  add_test_link("C", '-', "A",
                {{"alpha", {4, 2, 4}}, {"gamma", {1, 2, 1}}, {"eta", {1, 2.5, 6.25}}});
}

void build_self_activating_toggle_screen() {
  clear_test_network();
  add_test_node("A", {{"beta", {0.05, 2, 0.4}}, {"delta", {0.1, 3.5, 15}}});
  add_test_node("B", {{"beta", {0.2, 2, 0.2}}, {"delta", {1, 2, 1}}});
  add_test_link("A", '-', "B",
                {{"alpha", {1, 1.5, 5.1}}, {"gamma", {1, 2, 1}}, {"eta", {2, 2, 2}}});
  add_test_link("B", '-', "A",
                {{"alpha", {1, 2, 4}}, {"gamma", {1, 2, 1}}, {"eta", {2.5, 2, 2.5}}});
  add_test_link("A", '+', "A",
                {{"alpha", {0.5, 2, 2}}, {"gamma", {1, 2, 1}}, {"eta", {1.5, 2, 6}}});
  add_test_link("B", '+', "B", {{"alpha", {4, 2, 4}}, {"gamma", {1, 2, 1}}, {"eta", {4, 2, 4}}});
}
