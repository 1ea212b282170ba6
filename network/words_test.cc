// The input's words as a stream's >> reads them (the classic locale), read a piece at a time:
// words across the pieces' edges, every blank, a byte-order mark; the digest of the same bytes.
#include "network/words.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "testing/helpers.h"

namespace {

TEST(InputWords, AsAStreamReadsThemAndTheDigestOfTheirBytes) {
  ScratchDir dir;
  std::string long_word(70000, 'w');
  const std::vector<std::string> texts = {
      "",
      "  \t\n",
      "\xEF\xBB\xBF{ A }",
      "\xEF\xBB\xBF { A }",
      "\xEF\xBB\xBF" + std::string(65533, 'x') + " y",
      // A word across the first piece's edge, another across the second's.
      std::string(65530, ' ') + "abcdefghijkl" + std::string(65530, '\n') + "mnop qr",
      "a\tb\nc\vd\fe\rf g\x1ch" + long_word + " end",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.size());
    write_file("input.inp", text);
    std::vector<std::string> expected;
    std::ifstream in("input.inp");
    for (std::string word; in >> word;) expected.push_back(word);
    if (!expected.empty() && expected[0].rfind("\xEF\xBB\xBF", 0) == 0) {
      expected[0].erase(0, 3);
      if (expected[0].empty()) expected.erase(expected.begin());
    }
    std::vector<std::string> words = {"before"};
    std::string digest;
    ASSERT_FALSE(read_input_words("input.inp", words, digest).has_value());
    expected.insert(expected.begin(), "before");
    EXPECT_EQ(words, expected);
    EXPECT_EQ(digest, run_program("sha256sum input.inp").out.substr(0, 64));
  }
}

}  // namespace
