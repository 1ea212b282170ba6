/*
 * Parses one section of the result map into ordered lists of column names, then looks up the
 * network's own names in them. Reading insists on columns numbered without a gap and on parameters
 * before nodes, so a name's place in its list gives its column. Matching then demands the same
 * names on both sides, in any order, and returns zero-based positions. Nothing here throws for a
 * bad map: each step returns a fault text, and a caller has to look at it before using the
 * columns.
 */
#include "sbml/table_columns.h"

#include <fstream>
#include <map>
#include <sstream>

namespace {

// Both headings are compared with the whole line, so added spaces or a carriage return would keep
// them from being recognised.
const char kSection[] = "1. SteadyState.dat";
const char kNextSection[] = "2. Sensitivity.dat";

// "$k" as a column number from 1, or 0.
std::size_t column_number(const std::string& word) {
  // Twelve characters leave at most eleven digits, which fit an unsigned long long, so stoull
  // cannot throw. The 0 for a malformed word never equals an expected column, as those start at 1,
  // and so the caller's sequence check reports it.
  if (word.size() < 2 || word.size() > 12 || word[0] != '$' ||
      word.find_first_not_of("0123456789", 1) != std::string::npos)
    return 0;
  return static_cast<std::size_t>(std::stoull(word.substr(1)));
}

// Drops the names read so far: a result with a fault has empty lists.
ResultMapColumns map_fault(const std::string& what) { return {{}, {}, what}; }

// The column of every name, or the name given twice.
std::string index_names(const std::vector<std::string>& names, std::size_t first,
                        std::map<std::string, std::size_t>& columns) {
  // emplace keeps the first entry of a repeated name and reports the second. The search ends
  // there, leaving the map partly filled.
  for (std::size_t k = 0; k < names.size(); ++k)
    if (!columns.emplace(names[k], first + k).second) return names[k];
  return "";
}

// Where the names of the network and of the table part, the first name of
// one that the other lacks; empty when they are the same names.
std::string missing_from(const std::vector<std::string>& names,
                         const std::map<std::string, std::size_t>& columns) {
  for (const std::string& name : names)
    if (columns.count(name) == 0) return name;
  return "";
}

}  // namespace

ResultMapColumns read_result_map(std::istream& map) {
  ResultMapColumns columns;
  std::string line;
  bool in_section = false;
  std::size_t next_column = 1;
  while (std::getline(map, line)) {
    if (!in_section) {
      in_section = line == kSection;
      continue;
    }
    if (line == kNextSection) break;
    std::istringstream words(line);
    std::vector<std::string> word;
    // Five words are enough to see that a line is too long to be a column line; the rest need not
    // be split.
    for (std::string w; words >> w && word.size() < 5;) word.push_back(w);
    // "name -> $k" or "name (Ni) -> $k"
    const bool parameter = word.size() == 3 && word[1] == "->";
    // More than three characters means something stands between "(N" and ")", as in "(N0)".
    const bool node = word.size() == 4 && word[2] == "->" && word[1].size() > 3 &&
                      word[1].compare(0, 2, "(N") == 0 && word[1].back() == ')';
    // Blank lines and other text are passed over without using up a column number.
    if (!parameter && !node) continue;
    const std::size_t column = column_number(word.back());
    // With no gaps allowed, entry k of the parameters is column k + 1, and entry k of the nodes is
    // column P + k + 1 for P parameters.
    if (column != next_column)
      return map_fault("its column of " + word[0] + " is " + word.back() + " where $" +
                       std::to_string(next_column) + " comes next");
    ++next_column;
    if (parameter && !columns.nodes.empty())
      return map_fault("it lists the parameter " + word[0] + " after the nodes");
    (parameter ? columns.parameters : columns.nodes).push_back(word[0]);
  }
  if (!in_section) return map_fault("it has no section \"" + std::string(kSection) + "\"");
  if (columns.parameters.empty() || columns.nodes.empty())
    return map_fault("its section \"" + std::string(kSection) +
                     "\" names no parameter or no node column");
  return columns;
}

TableColumns match_table_columns(const std::string& map_path,
                                 const std::vector<std::string>& parameters,
                                 const std::vector<std::string>& nodes,
                                 const std::string& input_name) {
  TableColumns matched;
  std::ifstream file(map_path);
  if (!file) {
    matched.fault = "There is no " + map_path +
                    " to tell the columns of the steady-state table: it is written with the "
                    "table by a run of the screen (answer E).";
    return matched;
  }
  const ResultMapColumns map = read_result_map(file);
  if (!map.fault.empty()) {
    matched.fault = map_path + " tells no columns of the steady-state table: " + map.fault + ".";
    return matched;
  }
  const std::string other = ": the table comes from another network than " + input_name +
                            " (run the screen of " + input_name + " again, answer E).";
  std::map<std::string, std::size_t> parameter_column, node_column;
  // Both indexes start at 0, so node columns count among the nodes: with four parameters, the node
  // in $6 gets 1.
  const std::string twice_parameter = index_names(map.parameters, 0, parameter_column);
  const std::string twice_node = index_names(map.nodes, 0, node_column);
  // Checked before the comparison of names, which would not notice that a repeated name leaves one
  // column without an owner.
  if (!twice_parameter.empty() || !twice_node.empty()) {
    matched.fault = map_path + " names the column " +
                    (twice_parameter.empty() ? twice_node : twice_parameter) + " twice.";
    return matched;
  }
  // Of this map and the next just the keys matter, for the search in the other direction.
  std::map<std::string, std::size_t> in_input;
  index_names(parameters, 0, in_input);
  std::map<std::string, std::size_t> nodes_in_input;
  index_names(nodes, 0, nodes_in_input);
  const std::string lacking_parameter = missing_from(parameters, parameter_column);
  const std::string extra_parameter = missing_from(map.parameters, in_input);
  const std::string lacking_node = missing_from(nodes, node_column);
  const std::string extra_node = missing_from(map.nodes, nodes_in_input);
  // One fault is reported, in this order. If the network has beta_C where the table has beta_B,
  // both of the first two tests apply and the message names beta_C.
  if (!lacking_parameter.empty())
    matched.fault = "The parameter " + lacking_parameter + " of " + input_name +
                    " is no column of the steady-state table (" + map_path + ")" + other;
  else if (!extra_parameter.empty())
    matched.fault = "The steady-state table has a column " + extra_parameter + " (" + map_path +
                    "), which is no parameter of " + input_name + other;
  else if (!lacking_node.empty())
    matched.fault = "The node " + lacking_node + " of " + input_name +
                    " is no column of the steady-state table (" + map_path + ")" + other;
  else if (!extra_node.empty())
    matched.fault = "The steady-state table has a column of the node " + extra_node + " (" +
                    map_path + "), which is no node of " + input_name + other;
  if (!matched.fault.empty()) return matched;
  // operator[] would insert column 0 for an unknown name; the checks above ensure that each name
  // is present.
  for (const std::string& name : parameters) matched.parameter.push_back(parameter_column[name]);
  for (const std::string& name : nodes) matched.node.push_back(node_column[name]);
  return matched;
}
