/*
 * Shortens long text for messages: 100 characters stay whole, 101 are cut.
 */
#include "network/message_text.h"

std::string cut_for_message(const std::string& text) {
  if (text.size() <= kLongestQuoted) return text;
  return text.substr(0, 40) + "... (" + std::to_string(text.size()) + " characters)";
}
