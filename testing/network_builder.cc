#include "testing/network_builder.h"

#include "network/tables.h"

void clear_test_network() { reset_network_tables(); }

void add_test_node(const std::string& name, const std::vector<TestParam>& params) {
  const int index = static_cast<int>(NODE_NAME.size());
  map_NODE_ID[name] = index;
  NODE_NAME.push_back(name);
  NODE_ID.push_back(index);
  std::vector<std::string> names;
  std::vector<std::vector<double>> ranges;
  for (const TestParam& p : params) {
    names.push_back(p.name + "_" + name);
    ranges.push_back(p.range);
  }
  v2_NODES_PARNAME.push_back(names);
  v3_NODES_PARAMS.push_back(ranges);
}

void add_test_link(const std::string& source, char sign, const std::string& target,
                   const std::vector<TestParam>& params) {
  const bool activation = sign == '+';
  const std::string link = source + (activation ? "a" : "i") + target;
  LINK_SCHEME.push_back(source + (activation ? " ---> " : " ---| ") + target);
  LINK_NAME.push_back(link);
  LINK_ID.push_back(static_cast<int>(LINK_ID.size()));
  std::vector<std::string> names;
  std::vector<std::vector<double>> ranges;
  for (const TestParam& p : params) {
    names.push_back(p.name + "_" + link);
    ranges.push_back(p.range);
  }
  v2_LINKS_PARNAME.push_back(names);
  v3_LINKS_PARAMS.push_back(ranges);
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
