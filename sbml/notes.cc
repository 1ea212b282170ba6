#include "sbml/notes.h"

#include <sbml/xml/XMLAttributes.h>
#include <sbml/xml/XMLNamespaces.h>
#include <sbml/xml/XMLTriple.h>

#include <cstddef>

namespace {

const char kXhtml[] = "http://www.w3.org/1999/xhtml";
const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// XML 1.0 allows TAB, line feed, carriage return and everything from U+0020
// except the surrogates, U+FFFE and U+FFFF.
bool is_xml_character(unsigned long code) {
  if (code < 0x20) return code == 0x9 || code == 0xA || code == 0xD;
  if (code >= 0xD800 && code <= 0xDFFF) return false;
  return code != 0xFFFE && code != 0xFFFF && code <= 0x10FFFF;
}

// The length of the well-formed UTF-8 sequence at `at` holding an XML
// character, or 0.
std::size_t xml_character_length(const std::string& text, std::size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  unsigned long code = 0;
  if (lead < 0x80) {
    length = 1;
    code = lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char byte = static_cast<unsigned char>(text[at + k]);
    if (!is_continuation(byte)) return 0;
    code = (code << 6) | (byte & 0x3F);
  }
  // Overlong forms are no UTF-8.
  const unsigned long smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length] || !is_xml_character(code)) return 0;
  return length;
}

}  // namespace

std::string xml_characters(const std::string& text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = xml_character_length(text, at);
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

XMLNode notes_body(const std::vector<std::string>& paragraphs) {
  XMLNamespaces xhtml;
  xhtml.add(kXhtml);
  XMLNode body(XMLTriple("body", "", ""), XMLAttributes(), xhtml);
  for (const std::string& paragraph : paragraphs) {
    if (paragraph.empty()) continue;
    // libSBML writes an ampersand that begins an entity or character
    // reference as it stands, so every ampersand goes to it as "&amp;".
    std::string text;
    for (char c : xml_characters(paragraph))
      text += c == '&' ? std::string("&amp;") : std::string(1, c);
    XMLNode p(XMLTriple("p", "", ""), XMLAttributes());
    p.addChild(XMLNode(text));
    body.addChild(p);
  }
  return body;
}
