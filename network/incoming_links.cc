/*
 * Finds the links that end at a node by scanning LINK_ENDS on every call, so results follow the
 * table.
 */
#include "network/incoming_links.h"

#include "network/tables.h"

namespace {

// The links of the given kind whose target is `node`.
std::vector<IncomingLink> incoming(const std::string& node, bool activation) {
  std::vector<IncomingLink> found;
  for (std::size_t l = 0; l < LINK_ENDS.size(); ++l) {
    const LinkEnds& ends = LINK_ENDS[l];
    // Names are compared whole: X does not match a link to aX.
    if (ends.activation == activation && ends.target == node) found.push_back({l, ends.source});
  }
  return found;
}

}  // namespace

std::vector<IncomingLink> activations(const std::string& node) { return incoming(node, true); }
std::vector<IncomingLink> inhibitions(const std::string& node) { return incoming(node, false); }
