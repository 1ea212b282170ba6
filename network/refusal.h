// Ending the run on refused input: the message on standard output, then the
// exit value of the kind of error.
#pragma once

#include <string>
#include <vector>

#include "network/exit_status.h"

// Prints every line followed by a line end, flushed, and ends the process.
[[noreturn]] void refuse(const std::vector<std::string>& lines, int exit_value);
