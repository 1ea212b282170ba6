#include "steadystate/param_blocks.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "design/design.h"
#include "network/columns.h"
#include "network/expand.h"
#include "network/format.h"
#include "network/refusal.h"
#include "network/tables.h"
#include "runner/cores.h"
#include "runner/shell.h"
#include "steadystate/sample_blocks.h"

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
//
// The script's argument is the number of enumerating processes (1 without one): process PART
// of PARTS writes the whole blocks firstblock … lastblock. It begins at the first set of its
// first block, each loop at the value it has there, taken as the loops take it (the start
// multiplied by the step once per pass before), and ends after the last set of its last
// block; so every block holds the bytes one process enumerating every set writes. The
// products of whole numbers are exact: the screen is refused before sets*CPU reaches 2^53.
const char kScriptTemplate[] = R"SH(# ---- write ParameterBlock_CPU# ---- #

@CPU@

# With a block number (sh make_param_blocks.sh PARTS BLOCK) the script writes that block's sets
# to standard output, for the solver that reads them, and nothing else; with block 0 it only
# cleans.
BLOCK=${2:-}
if [ -z "$BLOCK" ] || [ "$BLOCK" = 0 ]; then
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
fi
[ "$BLOCK" = 0 ] && exit 0

# Enumerate the parameter sets, each into the block of its CPU: $PARTS processes at once,
# each writing whole blocks; or the one block $BLOCK to standard output
PARTS=${1:-1}
PART=1
[ -n "$BLOCK" ] && PARTS=1
while [ $PART -le $PARTS ]; do
awk -v CPU=$CPU -v PART=$PART -v PARTS=$PARTS -v BLOCK=$BLOCK 'BEGIN{

# Parameters constant #
@constants@

# Parameters varied #
@varied@

# Number of parameter sets #
sets=1
@counts@

# The blocks of this process, and the sets before its first and up to its last #
blocks=(CPU - sets >= 0) ? sets : CPU
firstblock=int((PART-1)*blocks/PARTS)+1
lastblock=int(PART*blocks/PARTS)
if(BLOCK!=""){firstblock=BLOCK+0; lastblock=(BLOCK+0<=blocks) ? BLOCK+0 : 0}
if(firstblock>lastblock){exit}
if(CPU - sets >= 0){setnumber=firstblock-1; lastset=lastblock}
else{
setnumber=int((firstblock-1)*sets/CPU)
while(setnumber*CPU > (firstblock-1)*sets){setnumber--}
while((setnumber+1)*CPU <= (firstblock-1)*sets){setnumber++}
lastset=int(lastblock*sets/CPU)
while(lastset*CPU > lastblock*sets){lastset--}
while((lastset+1)*CPU <= lastblock*sets){lastset++}
k=firstblock}

# Every loop at its value in the first set of the process, the fastest first #
rest=setnumber
@skips@

@loop_heads@

setnumber++
if(CPU - sets >= 0){block=setnumber}
else{
if(k==0){k=1}
while(setnumber*CPU > k*sets){k++}
block=k}
@printf@
if(setnumber==lastset){exit}

@loop_tails@
}' &
PART=$((PART + 1))
done
wait

# ---- write ParameterBlock_CPU# ----END #

)SH";

// The enumeration's program: the single-quoted word after this.
const char kProgramStart[] = "awk -v CPU=$CPU -v PART=$PART -v PARTS=$PARTS -v BLOCK=$BLOCK '";

// 1 + kStopTolerance, as the loop heads compare with it.
const std::string kStopFactor = "1.000000001";

std::vector<ColumnParameter> only_varied(const std::vector<ColumnParameter>& parameters) {
  std::vector<ColumnParameter> varied;
  for (const ColumnParameter& p : parameters)
    if (is_varied(*p.range)) varied.push_back(p);
  return varied;
}

// The loops innermost first, as the tails close them.
std::vector<ColumnParameter> loops_innermost_first() {
  std::vector<ColumnParameter> loops = only_varied(link_parameters());
  for (const ColumnParameter& p : only_varied(node_parameters())) loops.push_back(p);
  return loops;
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
  line += " > (BLOCK==\"\" ? \"ParameterBlock_CPU\"block : \"/dev/stdout\")";
  return {line};
}

// Innermost first; each loop variable is reset for the next pass of the
// enclosing loop.
Lines loop_tail_lines() {
  Lines lines;
  for (const ColumnParameter& p : loops_innermost_first()) {
    lines.push_back(p.name + "=" + p.name + "*" + p.name + "_step");
    lines.push_back("}");
    lines.push_back(p.name + "=" + p.name + "_start");
    lines.push_back("");
  }
  return lines;
}

// The position of a loop, innermost 1, and the awk element that holds its length: by number, so
// that a long name, which the program holds many times already, does not appear once more.
std::size_t loop_number(const std::vector<ColumnParameter>& loops, const ColumnParameter& p) {
  std::size_t number = 1;
  while (number <= loops.size() && loops[number - 1].name != p.name) ++number;
  return number;
}
std::string loop_count(std::size_t number) { return "counts[" + std::to_string(number) + "]"; }

// "count=0; value=«p»_start; while(...){count++; value=value*«p»_step}; sets*=count;
// counts[«loop»]=count" per varied parameter: the length of its loop, taken as the loop takes
// its values.
Lines count_lines() {
  const std::vector<ColumnParameter> loops = loops_innermost_first();
  Lines lines;
  for (const ColumnParameter& p : only_varied(parameters_in_table_order()))
    lines.push_back("count=0; value=" + p.name + "_start; while(value<=" + p.name + "_stop*" +
                    kStopFactor + "){count++; value=value*" + p.name + "_step}; sets*=count; " +
                    loop_count(loop_number(loops, p)) + "=count");
  return lines;
}

// Per loop, innermost first: its pass in the set numbered `rest` (the sets before it), as a
// digit of the loops' lengths, and its value after that many passes. The division is of a
// multiple: exact.
Lines skip_lines() {
  Lines lines;
  const std::vector<ColumnParameter> loops = loops_innermost_first();
  for (const ColumnParameter& p : loops) {
    const std::string count = loop_count(loop_number(loops, p));
    lines.push_back("digit=rest%" + count + "; rest=(rest-digit)/" + count +
                    "; for(pass=0;pass<digit;pass++){" + p.name + "=" + p.name + "*" + p.name +
                    "_step}");
  }
  return lines;
}

Lines cpu_lines() { return {"CPU=" + std::to_string(number_of_CPUs)}; }

}  // namespace

std::string make_param_blocks_text() {
  const Fillers fillers = {
      {"constants", join(constant_lines())},   {"varied", join(varied_lines())},
      {"counts", join(count_lines())},         {"skips", join(skip_lines())},
      {"loop_heads", join(loop_head_lines())}, {"printf", join(printf_lines())},
      {"loop_tails", join(loop_tail_lines())}, {"CPU", join(cpu_lines())},
  };
  return expand(kScriptTemplate, fillers);
}

void write_runfile_SSODE() {
  // A sampled design's points come from Pelmarin itself: there is no script to write.
  if (SCREEN_DESIGN.sampled) return;
  std::ofstream script("make_param_blocks.sh", std::ios::trunc);
  script << make_param_blocks_text();
}

namespace {

// The enumeration started and not yet waited for, or -1.
int enumerating = -1;
// A sampled design's enumeration, written by threads of this process.
std::thread* sampling = nullptr;

}  // namespace

int enumeration_processes() { return static_cast<int>(run_threads()); }

std::string block_stream_command(const std::string& block) {
  return "sh make_param_blocks.sh 1 " + block;
}

bool write_streamed_blocks(long long cpus) {
  bool written = true;
  for (long long k = 1; k <= cpus; ++k) {
    const std::string block = std::to_string(k);
    written =
        run_command(block_stream_command(block) + " > ParameterBlock_CPU" + block) == 0 && written;
  }
  return written;
}

void start_enumeration() {
  if (SCREEN_DESIGN.sampled) {
    sampling = new std::thread(write_sample_blocks);
    start_sample_design();
    return;
  }
  // Streamed blocks: the script only cleans here; the solvers enumerate as they read.
  const std::string processes = blocks_streamed() ? "1 0" : std::to_string(enumeration_processes());
  enumerating = start_command("sh make_param_blocks.sh " + processes);
}

void finish_enumeration() {
  if (SCREEN_DESIGN.sampled) {
    if (sampling == nullptr) start_enumeration();
    sampling->join();
    delete sampling;
    sampling = nullptr;
    return;
  }
  if (enumerating < 0) start_enumeration();
  finish_command(enumerating);
  enumerating = -1;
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
  if (SCREEN_DESIGN.sampled) return std::nullopt;  // no awk program: Pelmarin writes the blocks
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
