#include "network/groups.h"

#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>
#include <system_error>

namespace {

struct NumberField {
  double value = 0;
  std::string fault;  // "is no number" or why else it cannot be screened; empty for a number
};

// A field read as a stream reads a double, except that a field which begins
// with a number must be that number and no more: "0,5" or "2x" would
// otherwise screen 0 or 2, and "1e400" the largest double.
NumberField read_number_field(const std::string& field) {
  // The stream takes one "+" before the digits; from_chars does not.
  const char* begin = field.c_str();
  const char* end = begin + field.size();
  if (field.size() > 1 && field[0] == '+' && field[1] != '-') ++begin;
  double value = 0;
  const std::from_chars_result read = std::from_chars(begin, end, value);
  // A field without a number at its start reads as 0, which the checks report.
  if (read.ec == std::errc::invalid_argument) return {};
  if (read.ec == std::errc::result_out_of_range) {
    // Below the smallest double it is 0, as the stream reads it; beyond the largest it is none.
    std::istringstream in(std::string(begin, read.ptr));
    in.imbue(std::locale::classic());
    in >> value;
    if (std::fabs(value) < 1) return {0, read.ptr == end ? "" : "is no number"};
    return {0, "is too large a number: the largest is 1.79769e+308"};
  }
  if (!std::isfinite(value)) return {0, "is no finite number"};
  if (read.ptr == end) return {value, ""};
  if (*read.ptr == ',') {
    std::string pointed = field;
    for (char& c : pointed)
      if (c == ',') c = '.';
    return {0, "is no number: write decimals with a point (" + pointed + ")"};
  }
  return {0, "is no number"};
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
      const NumberField number = read_number_field(field);
      if (!number.fault.empty())
        return fault("the range of " + name + " holds \"" + field + "\", which " + number.fault);
      parameter.range.push_back(number.value);
    }
    parsed.parameters.push_back(parameter);
    const std::string::size_type after = close_bracket + 1;
    if (after == close) return parsed;
    if (group[after] != ';')
      return fault("the range of " + name + " must be followed by \";\" or the closing \")\"");
    pos = after + 1;
  }
}
