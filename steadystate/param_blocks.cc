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
// The enumeration writes every set straight into its block: it first counts the sets (the
// product of the loops' lengths, each loop run alone with the same arithmetic), then block k
// takes set n when (k-1)*sets < n*CPU <= k*sets. The comparison is of whole numbers: one of
// fractional products (n against k*sets/CPU) can leave the last set just above the last block
// boundary, in a block no solver reads. The sets come in order, so k only grows, and a set
// costs the same whatever the core count. With at least as many CPUs as sets, set n goes into
// block n. The cleaning, before the enumeration, removes only this run's blocks,
// ParameterBlock_CPU1 … ParameterBlock_CPU$CPU: the directory is the user's, and one of his
// files may begin with the same letters. The awk variables of the enumeration's own have no
// underscore, which every parameter name has.
const char kScriptTemplate[] = R"SH(# ---- write ParameterBlock_CPU# ---- #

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

# Enumerate the parameter sets, each into the block of its CPU
awk -v CPU=$CPU 'BEGIN{

# Parameters constant #
@constants@

# Parameters varied #
@varied@

# Number of parameter sets #
sets=1
@counts@

@loop_heads@

setnumber++
if(CPU - sets >= 0){block=setnumber}
else{
if(k==0){k=1}
while(setnumber*CPU > k*sets){k++}
block=k}
@printf@

@loop_tails@
}'

# ---- write ParameterBlock_CPU# ----END #

)SH";

// The enumeration's program: the single-quoted word after this.
const char kProgramStart[] = "awk -v CPU=$CPU '";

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
  line += " > (\"ParameterBlock_CPU\"block)";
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

// "count=0; value=«p»_start; while(...){count++; value=value*«p»_step}; sets*=count" per varied
// parameter: the length of its loop, taken as the loop takes its values.
Lines count_lines() {
  Lines lines;
  for (const ColumnParameter& p : only_varied(parameters_in_table_order()))
    lines.push_back("count=0; value=" + p.name + "_start; while(value<=" + p.name + "_stop*" +
                    kStopFactor + "){count++; value=value*" + p.name + "_step}; sets*=count");
  return lines;
}

Lines cpu_lines() { return {"CPU=" + std::to_string(number_of_CPUs)}; }

}  // namespace

std::string make_param_blocks_text() {
  const Fillers fillers = {
      {"constants", join(constant_lines())},
      {"varied", join(varied_lines())},
      {"counts", join(count_lines())},
      {"loop_heads", join(loop_head_lines())},
      {"printf", join(printf_lines())},
      {"loop_tails", join(loop_tail_lines())},
      {"CPU", join(cpu_lines())},
  };
  return expand(kScriptTemplate, fillers);
}

void write_runfile_SSODE() {
  std::ofstream script("make_param_blocks.sh", std::ios::trunc);
  script << make_param_blocks_text();
}

std::size_t enumeration_program_length() {
  // The program is the single-quoted word after kProgramStart; names hold no quote.
  const std::string text = make_param_blocks_text();
  const std::size_t start = text.find(kProgramStart);
  const std::size_t open = start == std::string::npos ? start : text.find('\'', start);
  const std::size_t close = open == std::string::npos ? open : text.find('\'', open + 1);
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
