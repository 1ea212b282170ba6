/*
 * Checks expand, which puts fillers in place of @name@ marks, and join, which puts lines together
 * without a final line end.
 */
#include "network/expand.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(Expand, FillsInlineAndLinePlaceholders) {
  const std::string text =
      "int n = @N@;\n"
      "  @body@\n"
      "@none@\n"
      "mail@@host\n";
  // A filler alone on its line repeats the indent for each of its lines, and an empty one removes
  // the line.
  EXPECT_EQ(expand(text, {{"N", "3"}, {"body", "a;\nb;"}, {"none", ""}}),
            "int n = 3;\n"
            "  a;\n"
            "  b;\n"
            "mail@host\n");
}

TEST(Expand, LastLineWithoutLineEnd) {
  // The line end before an emptied last line stays.
  EXPECT_EQ(expand("x\n@tail@", {{"tail", ""}}), "x\n");
  EXPECT_EQ(expand("x\n@tail@", {{"tail", "y"}}), "x\ny");
}

TEST(Expand, FailsLoudly) {
  const struct {
    const char* text;
    Fillers fillers;
  } cases[] = {
      {"a @missing@ b\n", {}},                     // placeholder without a filler
      {"a @N@ b\n", {{"N", "1"}, {"extra", ""}}},  // filler without a placeholder
      {"a @N b\n", {{"N", "1"}}},                  // unterminated
      {"a @ b\n", {}},                             // a lone "@"
      {"x = @N@;\n", {{"N", "1\n2"}}},             // several lines inside a line
  };
  // The text names the failing case.
  for (const auto& c : cases) EXPECT_THROW(expand(c.text, c.fillers), std::logic_error) << c.text;
}

TEST(Expand, JoinsLines) {
  EXPECT_EQ(join({}), "");
  EXPECT_EQ(join({"a", "b"}), "a\nb");
}
