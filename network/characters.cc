#include "network/characters.h"

#include <cstddef>

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// XML 1.0 allows TAB, line feed, carriage return and everything from U+0020
// except the surrogates, U+FFFE and U+FFFF.
bool is_xml_character(unsigned long code) {
  if (code < 0x20) return code == 0x9 || code == 0xA || code == 0xD;
  if (code >= 0xD800 && code <= 0xDFFF) return false;
  return code != 0xFFFE && code != 0xFFFF && code <= 0x10FFFF;
}

// HTML's parser reports the controls and the noncharacters that XML lets through.
bool is_html_character(unsigned long code) {
  if (!is_xml_character(code)) return false;
  if (code >= 0x7F && code <= 0x9F) return false;
  if (code >= 0xFDD0 && code <= 0xFDEF) return false;
  return (code & 0xFFFE) != 0xFFFE;
}

// The code point of the well-formed UTF-8 sequence at `at` and its length, or length 0.
std::size_t utf8_length(const std::string& text, std::size_t at, unsigned long* code) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  if (lead < 0x80) {
    length = 1;
    *code = lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    *code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    *code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    *code = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char byte = static_cast<unsigned char>(text[at + k]);
    if (!is_continuation(byte)) return 0;
    *code = (*code << 6) | (byte & 0x3F);
  }
  // Overlong forms are no UTF-8.
  const unsigned long smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  return *code < smallest[length] ? 0 : length;
}

std::string replaced(const std::string& text, bool (*allowed)(unsigned long)) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    unsigned long code = 0;
    std::size_t length = utf8_length(text, at, &code);
    if (length != 0 && !allowed(code)) length = 0;
    if (length == 0) {
      out += kReplacement;
      ++at;
    } else {
      out.append(text, at, length);
      at += length;
    }
  }
  return out;
}

}  // namespace

std::string xml_characters(const std::string& text) { return replaced(text, is_xml_character); }

std::string html_characters(const std::string& text) { return replaced(text, is_html_character); }
