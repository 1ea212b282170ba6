/*
 * Builds a network in which each node name and each combination of source, target and sign is held
 * once, and words the messages about it. Two private maps mirror the public vectors by index, so
 * entries must be added through node() and add_link() and never reordered or removed.
 */
#include "import/imported_network.h"

#include <cstdio>

#include "network/exit_status.h"
#include "network/message_text.h"

std::size_t ImportedNetwork::node(const std::string& name) {
  const auto found = index_.find(name);
  if (found != index_.end()) return found->second;
  index_.emplace(name, nodes.size());
  nodes.push_back(name);
  return nodes.size() - 1;
}

void ImportedNetwork::add_link(std::size_t source, std::size_t target, bool activation,
                               std::size_t line) {
  // The index is taken before the link is appended, so it is the place the new link gets. An
  // activation and an inhibition between the same nodes have different keys and both stay.
  const auto [place, added] =
      link_index_.emplace(std::make_tuple(source, target, activation), links.size());
  if (added) {
    links.push_back({source, target, activation, line});
    return;
  }
  notes.push_back("line " + std::to_string(line) + " repeats the link " +
                  quoted_from_file(nodes[source]) + (activation ? " -> " : " -| ") +
                  quoted_from_file(nodes[target]) + " of line " +
                  std::to_string(links[place->second].line) + ": taken once");
}

Refusal import_refusal(const std::string& message) {
  return {{"", "Error ! " + message, ""}, exit_status::kImportRefused};
}

std::string quoted_from_file(const std::string& text) {
  std::string shown;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      shown += escaped;
    } else {
      shown += static_cast<char>(c);
    }
  }
  // The cut comes after the escaping, so it applies to the text as shown.
  return "\"" + cut_for_message(shown) + "\"";
}

std::string counted(std::size_t count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}
