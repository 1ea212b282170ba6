// The links that end at a node, as its equation uses them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct IncomingLink {
  std::size_t link;    // link index
  std::string source;  // source node's name
};

// The activating and the inhibiting links whose target is `node`, in link
// order. A link from a node to itself is an incoming link of that node.
std::vector<IncomingLink> activations(const std::string& node);
std::vector<IncomingLink> inhibitions(const std::string& node);
