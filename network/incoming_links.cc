#include "network/incoming_links.h"

#include "network/tables.h"

namespace {

// The links of the given kind ("--->" or "---|") whose target is `node`. The
// target is what follows the arrow and its blank, the source what precedes
// the blank before it.
std::vector<IncomingLink> incoming(const std::string& node, const std::string& arrow) {
  std::vector<IncomingLink> found;
  for (std::size_t l = 0; l < LINK_SCHEME.size(); ++l) {
    const std::string& scheme = LINK_SCHEME[l];
    const std::size_t at = scheme.find(arrow);
    if (at == std::string::npos || at == 0 || at + arrow.size() + 1 > scheme.size()) continue;
    if (scheme.substr(at + arrow.size() + 1) != node) continue;
    found.push_back({l, scheme.substr(0, at - 1)});
  }
  return found;
}

}  // namespace

std::vector<IncomingLink> activations(const std::string& node) { return incoming(node, "--->"); }
std::vector<IncomingLink> inhibitions(const std::string& node) { return incoming(node, "---|"); }
