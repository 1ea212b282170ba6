// The SHA-256 digest of a file's bytes: what a stopped run records of its
// input, so that a resumed run can tell the same input from an edited one.
#pragma once

#include <optional>
#include <string>

// The digest of the bytes, as 64 lower-case hexadecimal digits.
std::string sha256_hex(const std::string& bytes);

// The digest of the file's bytes; nothing when it cannot be read.
std::optional<std::string> sha256_of_file(const std::string& path);
