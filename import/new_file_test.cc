/*
 * Exercises write_new_file on the real file system, first by one caller in turn, then by eight
 * threads racing for one name. Names are relative to the working directory, and the closing
 * listings expect nothing there but the target, so a leftover temporary file fails the test.
 */
#include "import/new_file.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "testing/helpers.h"

namespace {

using Strings = std::vector<std::string>;

TEST(NewFile, WrittenWholeAndNeverOverAFileUnlessReplacing) {
  ScratchDir dir;
  EXPECT_EQ(write_new_file("a.inp", "first\n", false).outcome, NewFile::kWritten);
  EXPECT_EQ(read_file("a.inp"), "first\n");
  EXPECT_EQ(write_new_file("a.inp", "second\n", false).outcome, NewFile::kExists);
  EXPECT_EQ(read_file("a.inp"), "first\n");
  EXPECT_EQ(write_new_file("a.inp", "third\n", true).outcome, NewFile::kWritten);
  EXPECT_EQ(read_file("a.inp"), "third\n");
  const NewFileResult missing = write_new_file("no/a.inp", "x", false);
  EXPECT_EQ(missing.outcome, NewFile::kNotWritten);
  EXPECT_EQ(missing.fault, "no/a.inp cannot be written (No such file or directory)");
  // No temporary file stays behind.
  EXPECT_EQ(list_dir("."), Strings{"a.inp"});
}

// Of writers that start together, one writes the file and the others find it there.
TEST(NewFile, OfConcurrentWritersOneWins) {
  ScratchDir dir;
  // Each thread stores into its own element, so no lock is needed; the joins come before the
  // outcomes are read.
  std::vector<NewFile> outcomes(8);
  std::vector<std::thread> writers;
  for (std::size_t i = 0; i < outcomes.size(); ++i)
    writers.emplace_back([&outcomes, i] {
      outcomes[i] =
          write_new_file("b.inp", std::string(100000, static_cast<char>('a' + i)), false).outcome;
    });
  for (std::thread& writer : writers) writer.join();
  std::size_t won = 0;
  for (NewFile outcome : outcomes) won += outcome == NewFile::kWritten;
  EXPECT_EQ(won, 1u);
  const std::string text = read_file("b.inp");
  ASSERT_EQ(text.size(), 100000u);
  // Each writer fills its text with its own letter, so a mix of two writers' bytes would differ
  // from a text made of the first letter alone.
  EXPECT_EQ(text, std::string(100000, text[0]));
  EXPECT_EQ(list_dir("."), Strings{"b.inp"});
}

}  // namespace
