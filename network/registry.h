// Appending one node or one link to the network tables, named by the naming
// rules: "<par>_<owner>" parameters, "<src>a<tgt>" / "<src>i<tgt>" links,
// "<src> ---> <tgt>" / "<src> ---| <tgt>" schemes.
#pragma once

#include <string>
#include <vector>

#include "network/groups.h"

// The link's name: source, "a" (activation) or "i" (inhibition), target.
std::string link_name(const std::string& source, bool activation, const std::string& target);

void register_node(const std::string& name, const std::vector<GroupParameter>& parameters);
void register_link(const std::string& source, bool activation, const std::string& target,
                   const std::vector<GroupParameter>& parameters);
