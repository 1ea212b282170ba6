// The script that enumerates every parameter set into the blocks of the solver's processes.
#pragma once

#include <cstddef>
#include <string>

#include "design/design.h"
#include "network/refusal.h"

// Writes make_param_blocks.sh.
void write_runfile_SSODE();

// The text of make_param_blocks.sh.
std::string make_param_blocks_text();

// A grid of more than this many sets is not written into blocks: each solver process reads
// its block's sets from the enumeration through a pipe (see blocks_streamed).
constexpr double kStreamedBlocksAbove = 100000;
// Whether the run's blocks are streamed: a grid screen of more than kStreamedBlocksAbove sets.
// A sampled design's blocks, which Pelmarin writes itself, are files at every size.
// (Inline: the driver's estimate of the disk a screen takes asks it too.)
inline bool blocks_streamed() {
  return !SCREEN_DESIGN.sampled && design_conditions() > kStreamedBlocksAbove;
}
// "sh make_param_blocks.sh 1 «block»": the command that writes the sets of block `block` (from
// 1) to standard output, as the file of that block would hold them.
std::string block_stream_command(const std::string& block);
// Writes the blocks a streamed run never wrote, ParameterBlock_CPU1 … for `cpus` processes,
// as its files would have been (the script stays as the run wrote it): the resume of a stopped
// run reads them. Returns whether every block was written.
bool write_streamed_blocks(long long cpus);

// The processes that enumerate at once: one per CPU of the run, at most one per core this
// process may use.
int enumeration_processes();
// Runs make_param_blocks.sh on that many processes, without waiting for it: it needs nothing
// the programs' compiles make.
void start_enumeration();
// Waits for the enumeration start_enumeration started; starts it first when it was not.
void finish_enumeration();

// Linux passes one command-line argument of at most 32 pages, its final zero included; the
// enumeration's awk program is one argument.
constexpr std::size_t kMostArgumentLength = 32 * 4096 - 1;
// The length of that program for the network in the tables.
std::size_t enumeration_program_length();
// Nothing when the program fits in one argument; otherwise the refusal with
// the name status that names the longest parameter name and the limit.
Refused check_enumeration_command_line();
