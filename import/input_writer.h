// The Pelmarin input file of an imported network: its nodes and links with the default
// ranges, and comments that say where it comes from, which names were changed and how
// large its screen is.
#pragma once

#include <string>
#include <vector>

#include "import/imported_network.h"

struct ImportedInputFile {
  std::string source_name;  // the imported file as the user named it
  std::string input_name;   // the input file written
  int cpus = 1;             // its CPUs line
};

// The input file's text; `names` gives every node its Pelmarin name (pelmarin_names).
std::string imported_input_text(const ImportedNetwork& network,
                                const std::vector<std::string>& names,
                                const ImportedInputFile& file);

// A text of the imported file as one word of a comment: between double quotes, with every
// blank, control byte, quote and backslash written \xNN, so that it can never be the
// comment's end marker nor end the comment's word.
std::string comment_word(const std::string& text);

// More conditions than this, and the comment suggests a sampled screen.
constexpr double kLargestSuggestedGrid = 1e6;
