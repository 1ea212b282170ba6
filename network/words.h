// The input file as a list of words, and the scan that finds its node blocks,
// reaction blocks, comments and CPU setting.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "network/refusal.h"

struct BlockWord {
  std::string word;
  std::size_t position;  // 0-based position in the file's word list
};

struct ScannedInput {
  std::vector<std::vector<BlockWord>> node_blocks;      // the content of each "{ ... }"
  std::vector<std::vector<BlockWord>> reaction_blocks;  // the content of each "[ ... ]"
  std::optional<long long> cpus;  // the last "CPUs = n", 0 read as 1; beyond int range kept as read
  std::vector<std::string> comments;  // each comment's words joined by one blank, in file order
};

// All white-space-separated words of the file in order, appended to `words`, and in `digest`
// the SHA-256 of the bytes they were read from (the file is read once for both); refuses a file
// that cannot be opened or read.
Refused read_input_words(const std::string& path, std::vector<std::string>& words,
                         std::string& digest);

// The 1-based line of the file on which the word at `position` of read_input_words's list
// stands; 0 when the file has no such word.
std::size_t line_of_word(const std::string& path, std::size_t position);

// Visits every word once, in order, refusing misplaced braces, brackets and
// signs, unclosed or empty blocks and comments, and an unfinished CPU setting.
// Only reads inside `words`. Fills `scanned` up to the first refusal.
Refused scan_input_words(std::vector<std::string> words, ScannedInput& scanned);
