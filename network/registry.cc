#include "network/registry.h"

#include "network/tables.h"

std::string link_name(const std::string& source, bool activation, const std::string& target) {
  return source + (activation ? "a" : "i") + target;
}

void register_node(const std::string& name, const std::vector<GroupParameter>& parameters) {
  const int k = static_cast<int>(NODE_NAME.size());
  map_NODE_ID[name] = k;
  NODE_NAME.push_back(name);
  NODE_ID.push_back(k);
  for (const GroupParameter& parameter : parameters) {
    v1_NODES_PARNAME.push_back(parameter.name + "_" + name);
    v2_NODES_PARAMS.push_back(parameter.range);
  }
  v2_NODES_PARNAME.push_back(v1_NODES_PARNAME);
  v3_NODES_PARAMS.push_back(v2_NODES_PARAMS);
  v1_NODES_PARNAME.clear();
  v2_NODES_PARAMS.clear();
}

void register_link(const std::string& source, bool activation, const std::string& target,
                   const std::vector<GroupParameter>& parameters) {
  const std::string name = link_name(source, activation, target);
  LINK_ID.push_back(static_cast<int>(LINK_NAME.size()));
  LINK_SCHEME.push_back(source + (activation ? " ---> " : " ---| ") + target);
  LINK_NAME.push_back(name);
  LINK_ENDS.push_back({source, activation, target});
  for (const GroupParameter& parameter : parameters) {
    v1_LINKS_PARNAME.push_back(parameter.name + "_" + name);
    v2_LINKS_PARAMS.push_back(parameter.range);
  }
  v2_LINKS_PARNAME.push_back(v1_LINKS_PARNAME);
  v3_LINKS_PARAMS.push_back(v2_LINKS_PARAMS);
  v1_LINKS_PARNAME.clear();
  v2_LINKS_PARAMS.clear();
}
