#include "network/groups.h"

#include <locale>
#include <sstream>

namespace {

double read_number_field(const std::string& field) {
  std::istringstream in(field);
  in.imbue(std::locale::classic());
  double value = 0;
  in >> value;  // a field without a number at its start leaves 0
  return value;
}

// Splits a range text at every ":"; the text after the last ":" is a field too.
std::vector<std::string> split_fields_at_colons(const std::string& text) {
  std::vector<std::string> fields;
  std::string::size_type start = 0;
  for (;;) {
    const auto colon = text.find(':', start);
    fields.push_back(text.substr(start, colon == std::string::npos ? colon : colon - start));
    if (colon == std::string::npos) return fields;
    start = colon + 1;
  }
}

ParsedGroup fault(const std::string& what) { return ParsedGroup{{}, what}; }

}  // namespace

ParsedGroup parse_parameter_group(const std::string& group) {
  if (group.size() < 2 || group.front() != '(' || group.back() != ')')
    return fault("it must begin with \"(\" and end with \")\"");
  ParsedGroup parsed;
  std::string::size_type pos = 1;  // first character of a parameter name
  const std::string::size_type close = group.size() - 1;
  for (;;) {
    const auto open_bracket = group.find('[', pos);
    if (open_bracket == std::string::npos || open_bracket >= close)
      return fault("every parameter name must be followed by a range in \"[ ]\"");
    const std::string name = group.substr(pos, open_bracket - pos);
    if (name.empty()) return fault("a parameter has no name before its \"[\"");
    if (name.find_first_of("(;]") != std::string::npos)
      return fault("\"" + name + "\" is not a parameter name followed by its range");
    const auto close_bracket = group.find(']', open_bracket + 1);
    if (close_bracket == std::string::npos || close_bracket >= close)
      return fault("the range of " + name + " is not closed by \"]\"");
    const std::string range_text = group.substr(open_bracket + 1, close_bracket - open_bracket - 1);
    if (range_text.find_first_of("([;") != std::string::npos)
      return fault("the range of " + name + " holds something other than numbers and \":\"");
    GroupParameter parameter{name, {}};
    for (const std::string& field : split_fields_at_colons(range_text)) {
      if (field.empty()) return fault("the range of " + name + " has an empty number field");
      parameter.range.push_back(read_number_field(field));
    }
    parsed.parameters.push_back(parameter);
    const std::string::size_type after = close_bracket + 1;
    if (after == close) return parsed;
    if (group[after] != ';')
      return fault("the range of " + name + " must be followed by \";\" or the closing \")\"");
    pos = after + 1;
  }
}
