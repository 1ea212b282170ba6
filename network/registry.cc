/*
 * Appends one node or one link at a time to the global network tables. The tables filled here run
 * in parallel, so one index finds the same owner in each vector of its kind. Both registering
 * functions build the parameter row through the same helper and its scratch tables.
 */
#include "network/registry.h"

#include "network/tables.h"

namespace {

// Builds the owner's row in the scratch tables, its parameters named "<par>_<owner>", appends
// it to the tables of the owner's kind and leaves the scratch tables empty again.
void add_owner_parameters(const std::string& owner, const std::vector<GroupParameter>& parameters,
                          std::vector<std::string>& scratch_names,
                          std::vector<std::vector<double>>& scratch_ranges,
                          std::vector<std::vector<std::string>>& names,
                          std::vector<std::vector<std::vector<double>>>& ranges) {
  for (const GroupParameter& parameter : parameters) {
    scratch_names.push_back(parameter.name + "_" + owner);
    scratch_ranges.push_back(parameter.range);
  }
  // Pushed even for an owner without parameters, so that row numbers stay equal to owner indexes.
  names.push_back(scratch_names);
  ranges.push_back(scratch_ranges);
  // The pushes above stored copies. Left uncleared, the next owner's row would begin with these
  // parameters.
  scratch_names.clear();
  scratch_ranges.clear();
}

}  // namespace

std::string link_name(const std::string& source, bool activation, const std::string& target) {
  return source + (activation ? "a" : "i") + target;
}

void register_node(const std::string& name, const std::vector<GroupParameter>& parameters) {
  // Taken before the name is appended, so the first node gets 0.
  const int k = static_cast<int>(NODE_NAME.size());
  map_NODE_ID[name] = k;
  NODE_NAME.push_back(name);
  NODE_ID.push_back(k);
  add_owner_parameters(name, parameters, v1_NODES_PARNAME, v2_NODES_PARAMS, v2_NODES_PARNAME,
                       v3_NODES_PARAMS);
}

void register_link(const std::string& source, bool activation, const std::string& target,
                   const std::vector<GroupParameter>& parameters) {
  const std::string name = link_name(source, activation, target);
  LINK_ID.push_back(static_cast<int>(LINK_NAME.size()));
  LINK_SCHEME.push_back(source + (activation ? " ---> " : " ---| ") + target);
  LINK_NAME.push_back(name);
  // The name alone cannot give the ends back: X activating aB and Xa activating B both yield XaaB.
  LINK_ENDS.push_back({source, activation, target});
  add_owner_parameters(name, parameters, v1_LINKS_PARNAME, v2_LINKS_PARAMS, v2_LINKS_PARNAME,
                       v3_LINKS_PARAMS);
}
