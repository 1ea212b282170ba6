// Text of any origin (an input file's comment, a file name) as the files that declare UTF-8 can
// carry it: the SBML model's notes and the page of a run.
#pragma once

#include <string>

// Every byte that is no well-formed UTF-8, and every character XML 1.0 does not allow (the
// control characters but TAB, line feed and carriage return; U+FFFE, U+FFFF), becomes U+FFFD;
// everything else reads back as given.
std::string xml_characters(const std::string& text);

// The same for an HTML page, which also takes DEL, the C1 controls and the noncharacters
// (U+FDD0 to U+FDEF and the last two of every plane) for faults of the text.
std::string html_characters(const std::string& text);
