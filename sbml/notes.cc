#include "sbml/notes.h"

#include <sbml/xml/XMLAttributes.h>
#include <sbml/xml/XMLNamespaces.h>
#include <sbml/xml/XMLTriple.h>

#include <cstddef>

namespace {

const char kXhtml[] = "http://www.w3.org/1999/xhtml";

}  // namespace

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
