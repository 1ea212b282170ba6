/*
 * Runs one table of byte strings through html_characters and xml_characters and compares each
 * result with its own expected text, so that a row shows where the two rules part.
 */
#include "network/characters.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What HTML's parser takes for a fault of the text and XML lets through.
TEST(Characters, HtmlAlsoReplacesDelTheC1ControlsAndTheNoncharacters) {
  // U+FFFD stands once for each replaced byte, not once per character: after a refused lead byte
  // the scan moves on by one and finds a lone continuation byte. The two bytes of U+0085 thus give
  // r + r.
  const std::string r = "\xEF\xBF\xBD";
  const struct {
    const char* label;
    std::string text;
    std::string html;
    std::string xml;
  } cases[] = {
      {"Latin-1 and a control character", "caf\xE9\x01!", "caf" + r + r + "!", "caf" + r + r + "!"},
      {"TAB, line feed and carriage return stay", "a\tb\nc\r", "a\tb\nc\r", "a\tb\nc\r"},
      {"DEL", "a\x7F", "a" + r, "a\x7F"},
      {"a C1 control (U+0085)", "\xC2\x85", r + r, "\xC2\x85"},
      {"the last character below the C1 controls and the first above stay", "~\xC2\xA0",
       "~\xC2\xA0", "~\xC2\xA0"},
      {"U+FDD0", "\xEF\xB7\x90", r + r + r, "\xEF\xB7\x90"},
      {"U+1FFFE", "\xF0\x9F\xBF\xBE", r + r + r + r, "\xF0\x9F\xBF\xBE"},
      {"letters, signs and emoji stay", "\xC3\xA9\xE2\x88\x92\xF0\x9F\x98\x80",
       "\xC3\xA9\xE2\x88\x92\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x88\x92\xF0\x9F\x98\x80"},
      {"markup stays for the escaping", "<b>&", "<b>&", "<b>&"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(html_characters(c.text), c.html) << c.label;
    EXPECT_EQ(xml_characters(c.text), c.xml) << c.label;
  }
}

}  // namespace
