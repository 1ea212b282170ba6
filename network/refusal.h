// Refused input: the checking helpers return a refusal as a value, and only
// the entry steps of the reader and the checks end the run with it (the
// message on standard output, then the exit value of the kind of error).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "network/exit_status.h"

// Why an input is refused: the lines to print and the exit status.
struct Refusal {
  std::vector<std::string> lines;
  int status = 0;
};

// What a checking step gives: nothing when the input passes.
using Refused = std::optional<Refusal>;

// Prints every line followed by a line end, flushed, and ends the process.
[[noreturn]] void refuse(const std::vector<std::string>& lines, int exit_value);
[[noreturn]] void refuse(const Refusal& refusal);
