/*
 * Builds message fragments without shared state: long text is shortened, numbers are joined into a
 * phrase.
 */
#include "network/message_text.h"

std::string cut_for_message(const std::string& text) {
  if (text.size() <= kLongestQuoted) return text;
  return text.substr(0, 40) + "... (" + std::to_string(text.size()) + " characters)";
}

std::string listed(const std::vector<int>& numbers) {
  std::string text;
  // The first test must win: a lone number is also the last and would otherwise get " and ".
  for (std::size_t k = 0; k < numbers.size(); ++k)
    text += (k == 0 ? "" : k + 1 == numbers.size() ? " and " : ", ") + std::to_string(numbers[k]);
  return text;
}
