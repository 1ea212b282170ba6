/*
 * Writes resultmap.txt, which tells a reader which column of SteadyState.dat and Sensitivity.dat
 * holds what. A fixed template has named places between @ signs, and each is filled with lines
 * built from the network's global node and parameter tables. The column numbers come from one
 * running counter passed by reference through the helpers, so the order of the calls decides the
 * numbers. The network tables must be filled before the call.
 */
#include "resultmap/resultmap.h"

#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

#include "network/columns.h"
#include "network/expand.h"
#include "network/tables.h"

namespace {

using Lines = std::vector<std::string>;

// resultmap.txt. Every "$" list continues the column count of the list
// before it; each table starts anew at $1.
const char* const kResultMapTemplate =
    R"( *** Description for the files contained in the directory RESULTS *** 
This should help to find out which columns corresponds to what when analysing the data. 
The dollar character indicates number of column (as it would be by the programming language AWK). 


0. Indexes of Nodes and Parameters

Node name and index:
@node_indexes@

Parameter name and index:
@parameter_indexes@



1. SteadyState.dat
   Contains 2 blocks of data separated by a tab.

The first block contains the parameters that determine the steady state value of the different species.
@ss_parameters@

The second block contains the steady state value of the different species.
@ss_nodes@




2. Sensitivity.dat
   Contains 7 blocks of data separated by a tab.

Block 1: What parameter is changed and what node is observed.
@labels@


Block 2: Maximal value of the next block.
@maximum@

Block 3: Sensitivity values corresponding to Block 1.
@values@


Block 4: Starting parameter set used for sensitivity calculation.
@start_parameters@

Block 5: Steady-state values corresponding to the starting parameter set.
@start_states@

Block 6: Ending parameter set used for sensitivity calculation.
@end_parameters@


Block 7: Steady-state values corresponding to the ending parameter set.
@end_states@

)";

std::string node_label(std::size_t i) {
  // NODE_NAME and NODE_ID are parallel, one entry per node; a node named A with id 7 reads "A
  // (N7)".
  return NODE_NAME[i] + " (N" + std::to_string(NODE_ID[i]) + ")";
}

// Indexes count from 0, unlike the columns, which count from 1 as awk does.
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

// Each call moves the counter on by the number of parameters, so the same list can describe
// several blocks at different columns.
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

}  // namespace

void write_resultmap() {
  // The fillers run in the order of the file, each table's columns from $1.
  Fillers fillers{{"node_indexes", join(node_indexes())},
                  {"parameter_indexes", join(parameter_indexes())}};
  // With 3 nodes and 5 parameters, the parameters of SteadyState.dat take $1 to $5 and its nodes
  // $6 to $8.
  int column = 1;
  fillers["ss_parameters"] = join(parameter_columns(column));
  fillers["ss_nodes"] = join(node_columns(column));
  // Sensitivity.dat is a table of its own, so the count restarts. In the same example the labels
  // are $1 to $3, the maximum $4, the values $5 to $7, the start set $8 to $12 with its states to
  // $15, and the end set $16 to $20 with its states to $23. Moving one of these statements shifts
  // the numbers of the blocks after it.
  column = 1;
  fillers["labels"] = join(per_node_columns("S[", ",VarPar]", column));
  fillers["maximum"] = "MaxSens" + column_text(column);
  fillers["values"] = join(per_node_columns("Value (S[", ",VarPar])", column));
  fillers["start_parameters"] = join(parameter_columns(column));
  fillers["start_states"] = join(per_node_columns("SS(", ")", column));
  fillers["end_parameters"] = join(parameter_columns(column));
  fillers["end_states"] = join(per_node_columns("SS(", ")", column));
  std::ofstream out("resultmap.txt", std::ios::trunc);
  // The keys of the fillers must match the names between @ signs in the template, so rename both
  // together.
  out << expand(kResultMapTemplate, fillers);
}
