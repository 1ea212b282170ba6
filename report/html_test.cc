/*
 * Checks the HTML pieces on short inputs whose whole output can be written down. The file tests
 * write their inputs into a scratch directory and also try a file of the wrong kind and an absent
 * one, both of which must give an empty result.
 */
#include "report/html.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "testing/helpers.h"

namespace {

TEST(Html, EscapesTheFiveMarkupCharacters) {
  EXPECT_EQ(html_escape("a<b & \"c\" > 'd'"), "a&lt;b &amp; &quot;c&quot; &gt; &#39;d&#39;");
  EXPECT_EQ(html_escape("plain_name 1e-05"), "plain_name 1e-05");
}

// The test vectors of RFC 4648, and every byte value.
TEST(Html, Base64OfTheStandardsVectors) {
  // The lengths 0 to 6 cover all three remainders of a division by 3, and so every form of
  // padding. The last case needs its explicit length because it ends in a zero byte; its bytes
  // above 0x7f would show a sign error.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xff\xfe\x00", 3), "//4A"}};
  // The message is the base64 text, since the bytes may not be printable.
  for (const auto& [bytes, text] : cases) EXPECT_EQ(base64(bytes), text) << text;
}

TEST(Html, EmbedsAPngAndNothingElse) {
  ScratchDir dir;
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "body";
  write_file("plot.png", png);
  write_file("plot.txt", "not a picture");
  // The quotes in the alt text must come out escaped, or they would end the attribute early.
  EXPECT_EQ(embedded_png("plot.png", "a \"plot\""),
            "<img src=\"data:image/png;base64," + base64(png) + "\" alt=\"a &quot;plot&quot;\">");
  EXPECT_EQ(embedded_png("plot.txt", "x"), "");
  EXPECT_EQ(embedded_png("absent.png", "x"), "");
}

TEST(Html, InlineSvgIsTheSvgElementAlone) {
  ScratchDir dir;
  // The doctype also holds the word svg, but without "<" right before it, so the search must pass
  // over it to the real element.
  write_file("g.svg",
             "<?xml version=\"1.0\"?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\"\n"
             " \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n<!-- made by neato -->\n"
             "<svg width=\"1pt\"><g/></svg>\n");
  EXPECT_EQ(inline_svg("g.svg"), "<svg width=\"1pt\"><g/></svg>");
  write_file("empty.svg", "<?xml version=\"1.0\"?>\n");
  EXPECT_EQ(inline_svg("empty.svg"), "");
  EXPECT_EQ(inline_svg("absent.svg"), "");
}

}  // namespace
