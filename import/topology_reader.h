// Topology files as the regulatory-circuit ensemble tools write them: a header line
// "Source Target Type", then one link a line, Type 1 an activation and 2 an inhibition.
#pragma once

#include <string>

#include "import/imported_network.h"

// Reads the text of a topology file; `shown` names it in the messages, which name the line.
ImportRead read_topology(const std::string& text, const std::string& shown);
