#include "steadystate/param_blocks.h"

#include <fstream>
#include <string>
#include <vector>

#include "network/columns.h"
#include "network/expand.h"
#include "network/format.h"
#include "network/refusal.h"
#include "network/tables.h"

namespace {

using Lines = std::vector<std::string>;

// make_param_blocks.sh. A line "@name@" stands for the network-dependent lines
// its filler below returns (possibly none). Several lines end in blanks; they
// belong to the text.
//
// The split compares whole numbers: block k takes line NR when
// (k-1)*counterLines < NR*CPU <= k*counterLines. A comparison of fractional
// products (NR against k*counterLines/CPU) can leave the last line just above
// the last block boundary, in a block no solver reads. The lines come in
// order, so k only grows, and a line costs the same whatever the core count.
// The cleaning removes only this run's blocks, ParameterBlock_CPU1 …
// ParameterBlock_CPU$CPU: the directory is the user's, and one of his files may
// begin with the same letters.
const char kScriptTemplate[] = R"SH(# ---- write ParameterBlocks ---- #

awk 'BEGIN{

# Parameters constant #
@constants@

# Parameters varied #
@varied@

@loop_heads@

@printf@

@loop_tails@
}'

# ---- write ParameterBlocks ----END #


# ---- write ParameterBlock_CPU# ---- #

@CPU@

# cleans from previuos run of 2_SIMULATE_STEADYSTATE.sh  if the user recalculates new conditions. 
FILE="ParameterBlock_CPU1" 
if [ -f $FILE ]; 
then 
ls | awk '/^ParameterBlock_CPU[1-9][0-9]*$/ && substr($0, 19) + 0 <= '$CPU' { system("rm " $0) }'  
else 
printf "" 
fi 
FILE="uncomplete_runs.par" 
if [ -f $FILE ]; 
then 
echo ' ' | awk '{ system("rm uncomplete_runs.par") }'  
else 
printf "" 
fi 
# Split the whole parameter set in different blocks for each CPU
awk '{
# Find number of lines of the file of the whole parameter set 
while(( getline line<"WholeParameterBlock") > 0 ) {counterLines++;}

# Special case in which there are at least as many CPUs as parameter sets, so one set per CPU
if('$CPU' - counterLines >= 0){print $0 > ("ParameterBlock_CPU"NR)} 
else{ # otherwise it splits the jobs the best way on the available CPUs
# block k takes the lines with (k-1)*counterLines < NR*CPU <= k*counterLines
if(k==0){k=1}
while(NR*'$CPU' > k*counterLines){k++}
print $0 > ("ParameterBlock_CPU"k)
}#else END
}' WholeParameterBlock

# ---- write ParameterBlock_CPU# ----END #

)SH";

// 1 + kStopTolerance, as the loop heads compare with it.
const std::string kStopFactor = "1.000000001";

std::vector<ColumnParameter> only_varied(const std::vector<ColumnParameter>& parameters) {
  std::vector<ColumnParameter> varied;
  for (const ColumnParameter& p : parameters)
    if (is_varied(*p.range)) varied.push_back(p);
  return varied;
}

Lines constant_lines() {
  Lines lines;
  for (const ColumnParameter& p : parameters_in_table_order())
    if (is_constant(*p.range)) lines.push_back(p.name + " = " + format_double((*p.range)[0]));
  return lines;
}

Lines varied_lines() {
  Lines lines;
  for (const ColumnParameter& p : only_varied(parameters_in_table_order())) {
    lines.push_back(p.name + "_start = " + format_double((*p.range)[0]));
    lines.push_back(p.name + "_step = " + format_double((*p.range)[1]));
    lines.push_back(p.name + "_stop = " + format_double((*p.range)[2]));
    lines.push_back(p.name + "=" + p.name + "_start");
  }
  return lines;
}

// Outermost first: the nodes' loops from the last to the first, then the
// links' from the last to the first, so the last node parameter varies slowest
// and the first link parameter fastest.
Lines loop_head_lines() {
  Lines lines;
  for (const std::vector<ColumnParameter>& owners : {node_parameters(), link_parameters()}) {
    const std::vector<ColumnParameter> varied = only_varied(owners);
    for (auto p = varied.rbegin(); p != varied.rend(); ++p)
      lines.push_back("while(" + p->name + "<=" + p->name + "_stop*" + kStopFactor + "){");
  }
  return lines;
}

Lines printf_lines() {
  const std::vector<ColumnParameter> columns = parameters_in_column_order();
  std::string line = "printf \" ";
  for (std::size_t i = 0; i < columns.size(); ++i) line += "%.9f ";
  line += "\\n\"";
  for (const ColumnParameter& c : columns) line += "," + c.name;
  line += " > (\"WholeParameterBlock\")";
  return {line};
}

// Innermost first; each loop variable is reset for the next pass of the
// enclosing loop.
Lines loop_tail_lines() {
  Lines lines;
  std::vector<ColumnParameter> innermost_first = only_varied(link_parameters());
  for (const ColumnParameter& p : only_varied(node_parameters())) innermost_first.push_back(p);
  for (const ColumnParameter& p : innermost_first) {
    lines.push_back(p.name + "=" + p.name + "*" + p.name + "_step");
    lines.push_back("}");
    lines.push_back(p.name + "=" + p.name + "_start");
    lines.push_back("");
  }
  return lines;
}

Lines cpu_lines() { return {"CPU=" + std::to_string(number_of_CPUs)}; }

}  // namespace

std::string make_param_blocks_text() {
  const Fillers fillers = {
      {"constants", join(constant_lines())},   {"varied", join(varied_lines())},
      {"loop_heads", join(loop_head_lines())}, {"printf", join(printf_lines())},
      {"loop_tails", join(loop_tail_lines())}, {"CPU", join(cpu_lines())},
  };
  return expand(kScriptTemplate, fillers);
}

void write_runfile_SSODE() {
  std::ofstream script("make_param_blocks.sh", std::ios::trunc);
  script << make_param_blocks_text();
}

std::size_t enumeration_program_length() {
  // The program is the first single-quoted word of the script; names hold no quote.
  const std::string text = make_param_blocks_text();
  const std::size_t open = text.find('\'');
  const std::size_t close = text.find('\'', open + 1);
  return open == std::string::npos || close == std::string::npos ? 0 : close - open - 1;
}

Refused check_enumeration_command_line() {
  const std::size_t length = enumeration_program_length();
  if (length <= kMostArgumentLength) return std::nullopt;
  std::string longest;
  for (const std::string& name : all_parameter_names())
    if (name.size() > longest.size()) longest = name;
  return Refusal{{"",
                  "Error ! The names are too long for the command line of the enumeration: its awk "
                  "program would take " +
                      std::to_string(length) + " characters, one argument takes at most " +
                      std::to_string(kMostArgumentLength) + ". The longest parameter name has " +
                      std::to_string(longest.size()) + " characters: " + longest.substr(0, 40) +
                      (longest.size() > 40 ? "..." : ""),
                  ""},
                 exit_status::kName};
}
