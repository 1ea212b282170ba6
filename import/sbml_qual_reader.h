// SBML Level 3 qual, the logical models of the model databases, read with libSBML: every
// qualitative species a node, every input of a transition a link to each of its outputs.
#pragma once

#include <string>

#include "import/imported_network.h"

// What an input of sign "dual" or "unknown" (or none) becomes: refused, or both an
// activation and an inhibition (--dual both).
enum class DualSign { kRefuse, kBoth };

// Reads the text of an SBML file; `shown` names it in the messages, which name the line.
ImportRead read_sbml_qual(const std::string& text, const std::string& shown, DualSign dual);
