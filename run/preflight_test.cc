#include "run/preflight.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "runner/shell.h"
#include "testing/helpers.h"

namespace {

// TMPDIR for the scope of a test, then as it was.
class TmpdirFor {
 public:
  explicit TmpdirFor(const std::string& value) {
    const char* before = std::getenv("TMPDIR");
    had_ = before != nullptr;
    if (had_) before_ = before;
    setenv("TMPDIR", value.c_str(), 1);
  }
  ~TmpdirFor() {
    if (had_)
      setenv("TMPDIR", before_.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }

 private:
  bool had_ = false;
  std::string before_;
};

std::string lines_of(const Refused& refused) { return refused ? join_lines(refused->lines) : ""; }

// A TMPDIR with quotes, spaces and a command substitution in its name is a directory like any
// other: the probes pass, no command in it runs, and no other directory is touched.
TEST(Preflight, ATmpdirOfAnyNameIsOnlyADirectory) {
  ScratchDir dir;
  const std::string here = dir.path() + "/";
  const char* const kNames[] = {"O'Brien", "t'$(touch PWNED)'", "victim' 'sub", "a b;c`touch X`"};
  ASSERT_EQ(mkdir("victim", 0755), 0);
  write_file("victim/data", "precious\n");
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    ASSERT_EQ(mkdir(name, 0755), 0);
    TmpdirFor tmp(here + name);
    const Refused refused = check_programs_and_directory();
    EXPECT_FALSE(refused) << lines_of(refused);
    // The probe of where the launches run keeps its session in TMPDIR until it ends.
    launches_here();
    EXPECT_TRUE(list_dir(name).empty());
  }
  EXPECT_EQ(read_file("victim/data"), "precious\n");
  EXPECT_EQ(list_dir("."),
            (std::vector<std::string>{"O'Brien", "a b;c`touch X`", "t'$(touch PWNED)'", "victim",
                                      "victim' 'sub"}));
}

// A TMPDIR that is missing or no directory is named as the fault, and only it.
TEST(Preflight, AnUnusableTmpdirIsTheFault) {
  ScratchDir dir;
  write_file("a_file", "");
  for (const std::string& value : {dir.path() + "/missing", dir.path() + "/a_file"}) {
    SCOPED_TRACE(value);
    TmpdirFor tmp(value);
    const Refused refused = check_programs_and_directory();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 69);
    EXPECT_EQ(refused->lines, (std::vector<std::string>{
                                  "---> The screen cannot run here:",
                                  "  TMPDIR (" + value +
                                      ") is not a writable directory: set it to one, or unset it",
                                  "Nothing was started.", ""}));
  }
}

}  // namespace
