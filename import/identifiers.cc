#include "import/identifiers.h"

#include <cstddef>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "network/names.h"

namespace {

bool is_name_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::string plain_form(const std::string& name) {
  std::string plain;
  for (char c : name) {
    if (is_name_character(c))
      plain += c;
    else if (plain.empty() || plain.back() != '_')
      plain += '_';
  }
  if (plain.empty() || (plain[0] >= '0' && plain[0] <= '9')) plain = "n" + plain;
  return plain;
}

const char* const kNodeParameters[] = {"beta", "delta"};
const char* const kLinkParameters[] = {"alpha", "gamma", "eta"};

std::string link_name(const std::string& source, bool activation, const std::string& target) {
  return source + (activation ? "a" : "i") + target;
}

// Every parameter name of the network and its owner: a node's index, or the number of nodes
// plus a link's index. The enumeration holds a varied range of X in X_start, X_step and
// X_stop, so those are names of X as well.
struct NameTable {
  std::unordered_map<std::string, std::size_t> owner;
  std::string fault;
  std::size_t faulty = 0;  // the owner at fault

  void add(const std::string& name, std::size_t by, std::size_t nodes) {
    if (!fault.empty()) return;
    const std::string reason = reserved_parameter_name_reason(name);
    if (!reason.empty()) {
      fault = "the parameter name " + name + " is reserved: " + reason;
      faulty = by;
      return;
    }
    for (const std::string& form : {name, name + "_start", name + "_step", name + "_stop"}) {
      const auto [place, added] = owner.emplace(form, by);
      if (!added && place->second != by) {
        fault = "the parameter name " + name + " is also " +
                (place->second < nodes ? "a node's" : "a link's");
        faulty = by;
        return;
      }
    }
  }
};

NameTable name_table(const ImportedNetwork& network, const std::vector<std::string>& names) {
  NameTable table;
  const std::size_t nodes = names.size();
  for (std::size_t i = 0; i < nodes && table.fault.empty(); ++i) {
    const std::string reason = reserved_node_name_reason(names[i]);
    if (!is_plain_name(names[i])) {
      table.fault = "the node name " + names[i] + " is no plain name";
      table.faulty = i;
    } else if (!reason.empty()) {
      table.fault = "the node name " + names[i] + " is reserved: " + reason;
      table.faulty = i;
    }
    for (const char* parameter : kNodeParameters)
      table.add(std::string(parameter) + "_" + names[i], i, nodes);
  }
  for (std::size_t l = 0; l < network.links.size() && table.fault.empty(); ++l) {
    const ImportedLink& link = network.links[l];
    const std::string name = link_name(names[link.source], link.activation, names[link.target]);
    for (const char* parameter : kLinkParameters)
      table.add(std::string(parameter) + "_" + name, nodes + l, nodes);
  }
  return table;
}

}  // namespace

std::string name_fault(const ImportedNetwork& network, const std::vector<std::string>& names) {
  return name_table(network, names).fault;
}

std::vector<std::string> pelmarin_names(const ImportedNetwork& network) {
  std::vector<std::string> names;
  std::unordered_set<std::string> taken;
  // A name of another node's plain form is kept for that node when the file gives it so.
  std::unordered_set<std::string> given(network.nodes.begin(), network.nodes.end());
  const auto suffixed = [&](const std::string& base) {
    for (std::size_t n = 2;; ++n) {
      const std::string name = base + "_" + std::to_string(n);
      if (taken.count(name) == 0 && given.count(name) == 0) return name;
    }
  };
  for (const std::string& original : network.nodes) {
    std::string name = original;
    if (!is_plain_name(original) || !reserved_node_name_reason(original).empty() ||
        taken.count(original) > 0) {
      name = plain_form(original);
      if (!reserved_node_name_reason(name).empty()) name += "_";
      if (taken.count(name) > 0 || given.count(name) > 0) name = suffixed(name);
    }
    taken.insert(name);
    names.push_back(name);
  }
  // Renames the node at fault (for a link, its target, then its source) until no parameter
  // name is reserved or given twice; each round gives one node a name it never had.
  std::map<std::size_t, std::size_t> suffix;
  for (std::size_t round = 0; round < 4 * (names.size() + network.links.size()) + 8; ++round) {
    const NameTable table = name_table(network, names);
    if (table.fault.empty()) break;
    std::size_t node = table.faulty;
    if (node >= names.size()) {
      const ImportedLink& link = network.links[node - names.size()];
      node = (suffix[link.target] <= suffix[link.source]) ? link.target : link.source;
    }
    const std::string base = plain_form(network.nodes[node]) + "_";
    std::string name;
    do {
      name = base + std::to_string(++suffix[node] + 1);
    } while (taken.count(name) > 0 || given.count(name) > 0);
    taken.erase(names[node]);
    names[node] = name;
    taken.insert(name);
  }
  return names;
}
