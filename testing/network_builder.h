// Fills the network tables directly, named as the reader names things, so a
// module can be tested on any network without going through an input file.
#pragma once

#include <string>
#include <vector>

struct TestParam {
  std::string name;           // as written in the input, e.g. "beta"
  std::vector<double> range;  // start, step, stop
};

// Empties the tables (reset_network_tables).
void clear_test_network();
void add_test_node(const std::string& name, const std::vector<TestParam>& params);
// sign '+' for an activation of the target, '-' for an inhibition.
void add_test_link(const std::string& source, char sign, const std::string& target,
                   const std::vector<TestParam>& params);
// The three-node example network: A -> B -> C, C -| B, beta_A from 0.001 to 0.1.
void build_example_network();
