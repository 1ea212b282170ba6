// The input file is never touched: a run refuses an input file that is one of
// the files it writes or removes in the working directory.
#pragma once

#include <string>
#include <vector>

#include "network/refusal.h"

// Every name a run writes or removes in the working directory, for the network
// read (its parameters) and any CPU count, and what a marker of an earlier
// run names; the directories whose content the next run removes apart.
struct RunNames {
  std::vector<std::string> files;
  std::vector<std::string> directories;
};
RunNames names_a_run_writes_or_removes();

// Refused (status 64, before anything is written) when the input file is one
// of `names` in the working directory, by any path, link or hard link to it,
// or lies inside one of its directories.
Refused check_input_is_not_among(const std::string& input_path, const RunNames& names);
