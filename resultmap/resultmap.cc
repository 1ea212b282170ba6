#include "resultmap/resultmap.h"

#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

#include "network/columns.h"
#include "network/tables.h"

namespace {

using Lines = std::vector<std::string>;

// resultmap.txt line by line. An entry in angle brackets stands for the
// network-dependent lines its filler returns. Every "$" list continues the
// column count of the list before it; "<restart>" starts a table anew at $1.
const char* const kResultMapTemplate[] = {
    " *** Description for the files contained in the directory RESULTS *** ",
    "This should help to find out which columns corresponds to what when analysing the data. ",
    "The dollar character indicates number of column (as it would be by the programming "
    "language AWK). ",
    "",
    "",
    "0. Indexes of Nodes and Parameters",
    "",
    "Node name and index:",
    "<node indexes>",
    "",
    "Parameter name and index:",
    "<parameter indexes>",
    "",
    "",
    "",
    "1. SteadyState.dat",
    "   Contains 2 blocks of data separated by a tab.",
    "",
    "The first block contains the parameters that determine the steady state value of the "
    "different species.",
    "<restart>",
    "<parameter columns>",
    "",
    "The second block contains the steady state value of the different species.",
    "<node columns>",
    "",
    "",
    "",
    "",
    "2. Sensitivity.dat",
    "   Contains 7 blocks of data separated by a tab.",
    "",
    "Block 1: What parameter is changed and what node is observed.",
    "<restart>",
    "<label columns>",
    "",
    "",
    "Block 2: Maximal value of the next block.",
    "<maximum column>",
    "",
    "Block 3: Sensitivity values corresponding to Block 1.",
    "<value columns>",
    "",
    "",
    "Block 4: Starting parameter set used for sensitivity calculation.",
    "<parameter columns>",
    "",
    "Block 5: Steady-state values corresponding to the starting parameter set.",
    "<steady state columns>",
    "",
    "Block 6: Ending parameter set used for sensitivity calculation.",
    "<parameter columns>",
    "",
    "",
    "Block 7: Steady-state values corresponding to the ending parameter set.",
    "<steady state columns>",
    "",
};

std::string node_label(std::size_t i) {
  return NODE_NAME[i] + " (N" + std::to_string(NODE_ID[i]) + ")";
}

Lines node_indexes() {
  Lines lines;
  for (std::size_t i = 0; i < NODE_NAME.size(); ++i)
    lines.push_back(node_label(i) + " -> " + std::to_string(i));
  return lines;
}

Lines parameter_indexes() {
  Lines lines;
  const std::vector<ColumnParameter> parameters = parameters_in_column_order();
  for (std::size_t k = 0; k < parameters.size(); ++k)
    lines.push_back(parameters[k].name + " -> " + std::to_string(k));
  return lines;
}

// `column` is the awk field number of the next line that shows one.
std::string column_text(int& column) { return " -> $" + std::to_string(column++); }

Lines parameter_columns(int& column) {
  Lines lines;
  for (const ColumnParameter& parameter : parameters_in_column_order())
    lines.push_back(parameter.name + column_text(column));
  return lines;
}

// One line per node: `before` + name + `after`, then the column.
Lines per_node_columns(const std::string& before, const std::string& after, int& column) {
  Lines lines;
  for (const std::string& name : NODE_NAME)
    lines.push_back(before + name + after + column_text(column));
  return lines;
}

Lines node_columns(int& column) {
  Lines lines;
  for (std::size_t i = 0; i < NODE_NAME.size(); ++i)
    lines.push_back(node_label(i) + column_text(column));
  return lines;
}

Lines fill(const std::string& entry, int& column) {
  if (entry == "<node indexes>") return node_indexes();
  if (entry == "<parameter indexes>") return parameter_indexes();
  if (entry == "<restart>") {
    column = 1;
    return {};
  }
  if (entry == "<parameter columns>") return parameter_columns(column);
  if (entry == "<node columns>") return node_columns(column);
  if (entry == "<label columns>") return per_node_columns("S[", ",VarPar]", column);
  if (entry == "<maximum column>") return {"MaxSens" + column_text(column)};
  if (entry == "<value columns>") return per_node_columns("Value (S[", ",VarPar])", column);
  if (entry == "<steady state columns>") return per_node_columns("SS(", ")", column);
  return {entry};
}

}  // namespace

void write_resultmap() {
  std::ofstream out("resultmap.txt", std::ios::trunc);
  int column = 1;
  for (const char* entry : kResultMapTemplate)
    for (const std::string& line : fill(entry, column)) out << line << '\n';
}
