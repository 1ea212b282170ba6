// XHTML notes of SBML components, from plain text of any origin.
#pragma once

#include <sbml/xml/XMLNode.h>

#include <string>
#include <vector>

#include "network/characters.h"

// A <body> in the XHTML namespace with one <p> per paragraph that is not
// empty. Every text reads back as given, except that bytes which are no
// UTF-8, or no character XML allows, become U+FFFD (xml_characters).
XMLNode notes_body(const std::vector<std::string>& paragraphs);
