// Fills the network tables directly, through the reader's own registration, so a
// module can be tested on any network without going through an input file.
#pragma once

#include <string>
#include <vector>

#include "network/groups.h"

// A parameter as written in the input ("beta") with its start, step, stop.
using TestParam = GroupParameter;

// Empties the tables (reset_network_tables).
void clear_test_network();
void add_test_node(const std::string& name, const std::vector<TestParam>& params);
// sign '+' for an activation of the target, '-' for an inhibition.
void add_test_link(const std::string& source, char sign, const std::string& target,
                   const std::vector<TestParam>& params);
// The three-node example network: A -> B -> C, C -| B, beta_A from 0.001 to 0.1.
void build_example_network();
// A self-activation on a ring of three repressions (a positive and a negative circuit: the
// basin check is on, sets oscillate), decay constants from 0.1 to 24.3 (the fixed step blows up
// beyond about 5), non-integer Hill exponents: 1,944 sets, among them every way a row of the
// steady-state table can end.
void build_row_endings_screen();
// A toggle switch whose nodes activate themselves: up to three stable states, decay constants
// of A from 0.1 to 15, non-integer Hill exponents: 2,700 sets, most of them multistable.
void build_self_activating_toggle_screen();
