#include "run/starter_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <iostream>
#include <sstream>
#include <string>

#include "testing/example_texts.h"
#include "testing/expected_text.h"
#include "testing/helpers.h"

namespace {

// The banner Pelmarin prints and the manual it writes as README.txt.
std::string expected_banner() { return expected_text("run/testdata/banner.expected"); }
std::string expected_manual() { return expected_text("run/testdata/README.txt.expected"); }

// Runs the step with standard output captured.
std::string write_starter_files_captured() {
  std::ostringstream captured;
  std::streambuf* const previous = std::cout.rdbuf(captured.rdbuf());
  write_starter_files();
  std::cout.rdbuf(previous);
  return captured.str();
}

TEST(StarterFiles, BannerAndBothFilesAreTheFixedTexts) {
  ScratchDir dir;
  EXPECT_EQ(write_starter_files_captured(), expected_banner());
  EXPECT_EQ(read_file("example_input.inp"), std::string(kExampleInputText));
  EXPECT_EQ(read_file("README.txt"), expected_manual());
  EXPECT_EQ(list_dir("."), (std::vector<std::string>{"README.txt", "example_input.inp"}));
}

// A file of the user with either name keeps its content, however it differs (longer, shorter,
// empty); a starter file written before is written again unchanged.
TEST(StarterFiles, AUsersFileOfEitherNameIsLeftAsItIs) {
  const std::string example = kExampleInputText;
  const std::string longer_manual = expected_manual() + "my own notes\n";
  const struct {
    const char* name;
    std::string example;  // content of example_input.inp before the run; "-": no such file
    std::string manual;   // of README.txt
    std::string lines;    // what follows the banner
  } cases[] = {
      {"BothTheStarterTexts", example, expected_manual(), ""},
      {"OwnReadme", "-", longer_manual,
       "---> README.txt exists already with other content: left as it is\n"},
      {"ChangedExampleAndEmptyReadme", example.substr(0, example.size() - 1), "",
       "---> example_input.inp exists already with other content: left as it is\n"
       "---> README.txt exists already with other content: left as it is\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    if (c.example != "-") write_file("example_input.inp", c.example);
    write_file("README.txt", c.manual);
    for (int run = 1; run <= 2; ++run) {
      EXPECT_EQ(write_starter_files_captured(), expected_banner() + c.lines) << "run " << run;
      EXPECT_EQ(read_file("example_input.inp"), c.example == "-" ? example : c.example);
      EXPECT_EQ(read_file("README.txt"), c.manual);
    }
  }
}

TEST(StarterFiles, AFileThatCannotBeWrittenDoesNotStopTheOther) {
  ScratchDir dir;
  ASSERT_EQ(mkdir("example_input.inp", 0755), 0);
  EXPECT_EQ(write_starter_files_captured(), expected_banner());
  EXPECT_EQ(read_file("README.txt"), expected_manual());
}

}  // namespace
