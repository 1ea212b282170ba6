// The --help text.
#pragma once

#include <string>

// The usage, the commands and every exit status, the statuses filled in from
// the one table of them (network/exit_status.h).
std::string usage_text();
