/*
 * Writes the link table as tab-separated text in two formats, both straight from LINK_ENDS in
 * table order; only the SIF text also calls nodes_without_links, for the nodes that stand in no
 * link.
 */
#include "import/topology_writer.h"

#include <set>

#include "network/tables.h"

std::string topology_text() {
  std::string text = "Source\tTarget\tType\n";
  for (const LinkEnds& link : LINK_ENDS)
    text += link.source + "\t" + link.target + "\t" + (link.activation ? "1" : "2") + "\n";
  return text;
}

std::string sif_text() {
  std::string text;
  for (const LinkEnds& link : LINK_ENDS)
    text += link.source + (link.activation ? "\tactivates\t" : "\tinhibits\t") + link.target + "\n";
  for (const std::string& node : nodes_without_links()) text += node + "\n";
  return text;
}

std::vector<std::string> nodes_without_links() {
  std::set<std::string> linked;
  for (const LinkEnds& link : LINK_ENDS) {
    linked.insert(link.source);
    linked.insert(link.target);
  }
  std::vector<std::string> alone;
  // Walking NODE_NAME rather than the set keeps the tables' order, since the set is sorted by
  // name.
  for (const std::string& node : NODE_NAME)
    if (linked.count(node) == 0) alone.push_back(node);
  return alone;
}
