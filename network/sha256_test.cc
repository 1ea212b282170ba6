// The digest fed in pieces, against coreutils' sha256sum: every piece size that crosses a
// block's edge in its own way.
#include "network/sha256.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/helpers.h"

namespace {

TEST(Sha256, InPiecesOfAnySizeAgreesWithSha256sum) {
  ScratchDir dir;
  std::string text;
  for (int i = 0; i < 70000; ++i) text += static_cast<char>((i * 7919 + i / 13) % 256);
  write_file("bytes", text);
  const std::string reference = run_program("sha256sum bytes").out.substr(0, 64);
  for (const std::size_t piece : {1, 3, 55, 56, 63, 64, 65, 127, 4096, 65536, 70000}) {
    Sha256 digest;
    for (std::size_t at = 0; at < text.size(); at += piece) digest.add(text.substr(at, piece));
    EXPECT_EQ(digest.hex(), reference) << piece;
  }
  Sha256 nothing;
  EXPECT_EQ(nothing.hex(), run_program("printf '' | sha256sum").out.substr(0, 64));
}

}  // namespace
