// Texts from the user (names, paths, words) inside messages: a name of
// megabytes must not be echoed whole, and never several times over.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The longest text a message quotes whole.
constexpr std::size_t kLongestQuoted = 100;

// The text itself up to kLongestQuoted characters; else its first 40
// characters, "..." and its length: "AAAA…AAAA... (10000000 characters)".
std::string cut_for_message(const std::string& text);

// Numbers as a sentence lists them: "2", "2 and 3", "1, 2 and 3".
std::string listed(const std::vector<int>& numbers);
