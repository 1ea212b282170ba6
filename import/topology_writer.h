// The network of the tables written back as the other tools' files: a topology file and
// SIF. The ranges stay behind (neither format has them).
#pragma once

#include <string>
#include <vector>

// "Source\tTarget\tType", then a line per link in the tables' order, Type 1 an activation
// and 2 an inhibition.
std::string topology_text();

// A line "source\tactivates\ttarget" or "source\tinhibits\ttarget" per link, then a line per
// node without any link (a topology file cannot hold those).
std::string sif_text();

// The nodes that no link names, in the tables' order.
std::vector<std::string> nodes_without_links();
