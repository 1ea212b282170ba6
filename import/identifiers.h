// Pelmarin names for the nodes of an imported network. A node's name becomes part of the
// generated programs' identifiers (beta_X, alpha_XaY, ...), so a name of another form, or
// one whose identifiers are reserved or would clash, is given another name.
#pragma once

#include <string>
#include <vector>

#include "import/imported_network.h"

// One name per node of `network`, in its order: the file's own name where it is a valid
// Pelmarin name whose parameter names are free and distinct from the others', otherwise
// the name with every run of other characters made one "_", an "n" before a leading digit,
// and "_2", "_3", ... after it until every name of the network is free.
std::vector<std::string> pelmarin_names(const ImportedNetwork& network);

// The first of a network's names (nodes in order, links in order) that the input check
// would refuse, with why; empty when there is none. `names` gives every node its name.
std::string name_fault(const ImportedNetwork& network, const std::vector<std::string>& names);
