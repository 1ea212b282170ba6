#include "testing/network_builder.h"

#include "network/registry.h"
#include "network/tables.h"

void clear_test_network() { reset_network_tables(); }

void add_test_node(const std::string& name, const std::vector<TestParam>& params) {
  register_node(name, params);
}

void add_test_link(const std::string& source, char sign, const std::string& target,
                   const std::vector<TestParam>& params) {
  register_link(source, sign == '+', target, params);
}

void build_example_network() {
  clear_test_network();
  const std::vector<double> one{1, 2, 1};
  const std::vector<double> low{0.001, 2, 0.001};
  add_test_node("A", {{"beta", {0.001, 2, 0.1}}, {"delta", one}});
  add_test_node("B", {{"beta", low}, {"delta", one}});
  add_test_node("C", {{"beta", low}, {"delta", one}});
  const std::vector<TestParam> link{{"alpha", one}, {"gamma", one}, {"eta", one}};
  add_test_link("A", '+', "B", link);
  add_test_link("B", '+', "C", link);
  add_test_link("C", '-', "B", link);
}
