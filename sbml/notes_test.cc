/*
 * Feeds xml_characters valid and broken UTF-8 and expects one U+FFFD for each rejected byte, not
 * one for a whole broken sequence.
 */
#include "sbml/notes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Notes, TextsXmlCannotCarryBecomeReplacementCharacters) {
  const std::string r = "\xEF\xBF\xBD";
  const struct {
    const char* label;
    // A std::string, because one text contains a NUL byte, where a C string would end.
    std::string text;
    std::string expected;
  } cases[] = {
      {"ASCII and markup characters stay", "a < b & c > \"d\"", "a < b & c > \"d\""},
      {"two, three and four bytes stay", "\xC3\xA9\xE2\x88\x92\xF0\x9F\x98\x80",
       "\xC3\xA9\xE2\x88\x92\xF0\x9F\x98\x80"},
      {"control characters", std::string("a\x01\x1F") + '\0' + "b", "a" + r + r + r + "b"},
      {"Latin-1 bytes", "caf\xE9", "caf" + r},
      {"a cut sequence at the end", "x\xE2\x88", "x" + r + r},
      {"an overlong slash", "\xC0\xAF", r + r},
      {"a surrogate", "\xED\xA0\x80", r + r + r},
      {"U+FFFE and beyond U+10FFFF", "\xEF\xBF\xBE\xF4\x90\x80\x80", r + r + r + r + r + r + r},
  };
  // For the surrogate, ED is refused first, then A0 and 80 as continuation bytes without a lead:
  // three replacements.
  for (const auto& c : cases) EXPECT_EQ(xml_characters(c.text), c.expected) << c.label;
}

}  // namespace
