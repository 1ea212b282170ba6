/*
 * Checks the digest of bytes in memory and of the same bytes in a file against an independent
 * program, so an error shared by both functions still shows.
 */
#include "runner/file_digest.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/helpers.h"

namespace {

// Against coreutils' sha256sum, across the padding's edges (55, 56, 64 bytes) and a large file.
TEST(FileDigest, AgreesWithSha256sum) {
  ScratchDir dir;
  std::string large;
  // The product stays within int (99999 * 7919 = 791892081), and as 7919 is odd every byte value
  // occurs, zero included.
  for (int i = 0; i < 100000; ++i) large += static_cast<char>((i * 7919) % 256);
  const std::string kTexts[] = {"",
                                "abc",
                                std::string(55, 'a'),
                                std::string(56, 'a'),
                                std::string(64, 'b'),
                                "CPUs = 4\n\tA + B\n",
                                large};
  for (const std::string& text : kTexts) {
    SCOPED_TRACE(text.size());
    write_file("input.inp", text);
    const RunResult reference = run_program("sha256sum input.inp");
    ASSERT_EQ(reference.status, 0);
    // sha256sum prints the file name after the 64 digits.
    EXPECT_EQ(sha256_hex(text), reference.out.substr(0, 64));
    EXPECT_EQ(sha256_of_file("input.inp").value_or(""), reference.out.substr(0, 64));
  }
  EXPECT_FALSE(sha256_of_file("no_such_file.inp").has_value());
}

}  // namespace
