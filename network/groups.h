// One parameter group word of the input file:
// "(" name "[" start ":" step ":" stop "]" { ";" name "[" ... "]" } ")".
#pragma once

#include <string>
#include <vector>

struct GroupParameter {
  std::string name;           // as written, without the owner's name
  std::vector<double> range;  // every number written, in order
};

struct ParsedGroup {
  std::vector<GroupParameter> parameters;
  std::string fault;  // what breaks the pattern; empty for a well-formed group
};

// Reads the group; a number field is read as a stream reads a double (0 when
// it does not begin with a number), and one that begins with a number must be
// a finite double and nothing more. Never reads outside `group`.
ParsedGroup parse_parameter_group(const std::string& group);
