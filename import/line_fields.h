// The fields of a line of the text formats: TAB-separated when the line holds a TAB (a name
// may then hold blanks, and an empty field stays a field), otherwise separated by blanks.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> line_fields(const std::string& line);

// A line without a field or a comment line (its first non-blank character "#").
bool is_blank_or_comment(const std::string& line);
