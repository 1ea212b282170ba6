// SIF, the pathway tools' simple interaction format: "A activates B", "A inhibits B", also
// with "->", "-|", "+" and "-" as the relationship, one source and one or more targets a
// line; a line of one name is a node without links.
#pragma once

#include <string>

#include "import/imported_network.h"

// Reads the text of a SIF file; `shown` names it in the messages, which name the line.
ImportRead read_sif(const std::string& text, const std::string& shown);

// 1 for a relationship that activates, 0 for one that inhibits, -1 for any other word.
int sif_relationship(const std::string& word);
