// The one template expander of the generated texts (scripts, programs, the
// diagram, the result map). The fixed part of a text is a readable template;
// the network-dependent parts are named placeholders "@name@" filled by small
// functions of the generator. "@" is free in awk, sh, R and C++ as we write
// them, so it cannot be taken for their own "$".
#pragma once

#include <map>
#include <string>
#include <vector>

// Placeholder name -> the text put in its place. A placeholder that stands
// alone on a line is replaced with that line's indentation in front of every
// line of the text; an empty text removes the line with its line end, so a
// filler may give no lines at all. "@@" writes one "@".
using Fillers = std::map<std::string, std::string>;

// Throws std::logic_error on a placeholder without a filler, on a filler whose
// placeholder the template lacks, and on an "@" that starts no placeholder: a
// mistyped name is a fault of the program and must never reach a generated file.
std::string expand(const std::string& text, const Fillers& fillers);

// Lines joined by line ends, without a final one: the text of a filler that
// gives several lines.
std::string join(const std::vector<std::string>& lines);
