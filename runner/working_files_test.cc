/*
 * Checks which entries count as numbered files, how a long list of names is split, and what a
 * concatenation leaves on disk. The tests that touch files set up a ScratchDir before using
 * relative names; the splitting test only builds command strings and runs none.
 */
#include "runner/working_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/helpers.h"

namespace {

TEST(NumberedFiles, OnlyTheRunsOwnNumbersInTheShellsOrder) {
  ScratchDir dir;
  for (const char* name :
       {"results_CPU1", "results_CPU2", "results_CPU10", "results_CPU11", "results_CPU12",
        "results_CPU_notes.txt", "results_CPU01", "results_CPU0", "results_CPU3.bak", "results_CPU",
        "my_results_CPU1", "ParameterBlock_CPU1"})
    write_file(name, "");
  // CPU12 exceeds the count, CPU01 and CPU0 start with a zero, CPU3.bak has more than digits, and
  // my_results_CPU1 does not begin with the prefix.
  EXPECT_EQ(
      numbered_files("results_CPU", 11),
      (std::vector<std::string>{"results_CPU1", "results_CPU10", "results_CPU11", "results_CPU2"}));
  EXPECT_EQ(numbered_files("results_CPU", 1), std::vector<std::string>{"results_CPU1"});
  EXPECT_TRUE(numbered_files("results_CPU", 0).empty());
  // A count far beyond the files costs no more than the listing.
  EXPECT_EQ(numbered_files("results_CPU", 1LL << 40).size(), 5u);
  // The result follows the order of the question, not the sorted one.
  EXPECT_EQ(existing_files({"results_CPU2", "results_CPU4", "results_CPU1"}),
            (std::vector<std::string>{"results_CPU2", "results_CPU1"}));
}

// Thousands of names over several command lines: each command short enough for the shell,
// every name once, in order.
TEST(RunOnNames, ManyNamesAreSplitOverCommandLines) {
  std::vector<std::string> names;
  // A quoted name with its space takes 22 to 26 characters, about 509,000 in all, so the limit of
  // 102,400 forces several lines.
  for (int k = 1; k <= 20000; ++k) names.push_back("ParameterBlock_CPU" + std::to_string(k));
  const std::vector<std::string> commands = commands_on_names("mv", names, " module_SSODE");
  ASSERT_GT(commands.size(), 1u);
  std::vector<std::string> named;
  for (const std::string& command : commands) {
    EXPECT_LT(command.size(), 128u * 1024);
    const std::vector<std::string> fields = split_fields(command);
    // Ensures at least one name between command and target before the iterators below step inwards
    // from both ends.
    ASSERT_GE(fields.size(), 3u);
    EXPECT_EQ(fields.front(), "mv");
    EXPECT_EQ(fields.back(), "module_SSODE");
    named.insert(named.end(), fields.begin() + 1, fields.end() - 1);
  }
  std::vector<std::string> quoted;
  for (const std::string& name : names) quoted.push_back("'" + name + "'");
  EXPECT_EQ(named, quoted);
  EXPECT_TRUE(commands_on_names("rm -rf", {}, "").empty());
}

TEST(ConcatenateInto, TheFilesInOrderOrAnEmptyFile) {
  ScratchDir dir;
  std::vector<std::string> names;
  std::string expected;
  for (int k = 1; k <= 3000; ++k) {
    names.push_back("results_of_a_long_name_" + std::to_string(k));
    // Each file holds its own number, so a lost, repeated or misplaced file shows in the joined
    // text.
    write_file(names.back(), std::to_string(k) + "\n");
    expected += std::to_string(k) + "\n";
  }
  concatenate_into(names, "table");
  EXPECT_EQ(read_file("table"), expected);
  // The table is still full from the call above, so this also proves that old content is dropped.
  concatenate_into({}, "table");
  EXPECT_TRUE(file_exists("table"));
  EXPECT_EQ(read_file("table"), "");
}

}  // namespace
