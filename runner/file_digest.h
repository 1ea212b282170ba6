// The SHA-256 digest of a file's bytes: what the compiled programs kept between runs are checked
// against, and what a run compares its input file with once its question is answered.
#pragma once

#include <optional>
#include <string>

#include "network/sha256.h"

// The digest of the file's bytes, read a piece at a time; nothing when it cannot be read.
std::optional<std::string> sha256_of_file(const std::string& path);
