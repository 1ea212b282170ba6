// The programs kept between runs, with the real g++: what is copied, what is compiled, and the
// directories that are not trusted.
#include "runner/compile_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "runner/shell.h"
#include "testing/helpers.h"
#include "testing/small_filesystem.h"

namespace {

const char kSource[] = "#include <cstdio>\nint main() { std::puts(\"kept\"); }\n";
// The compile leaves a mark, so a test can tell a copy from a compile.
const char kCompile[] = "g++ -o prog prog.cc && touch compiled";

// Each test gets a cache path of its own, so programs kept by one test are never copied in
// another. TearDown turns the cache off rather than unsetting the variable, which would fall back
// to the user's own cache directory.
class CompileCache : public ::testing::Test {
 protected:
  void SetUp() override {
    // This directory is not made here: the first compile has to make it, which lets a test check
    // its mode.
    cache_ = cache_root_.path() + "/kept";
    setenv("PELMARIN_COMPILE_CACHE", cache_.c_str(), 1);
  }
  void TearDown() override { setenv("PELMARIN_COMPILE_CACHE", "off", 1); }

  // Makes `prog` in a fresh directory from `source`; whether g++ ran, and what prog printed.
  struct Made {
    int status;
    bool compiled;
    std::string output;
  };
  Made make(const std::string& source = kSource) {
    ScratchDir dir;
    write_file("prog.cc", source);
    const int status = run_command(through_compile_cache(kCompile, source, "prog"));
    // A failed compile leaves no prog, and the output is then empty. A false `compiled` means a
    // copy only when the status is 0, because a failing g++ also stops before the touch.
    return {status, file_exists("compiled"),
            file_exists("prog") ? run_program("./prog").out : std::string()};
  }
  std::vector<std::string> kept() const { return list_dir(cache_); }

  ScratchDir cache_root_;
  std::string cache_;
};

TEST_F(CompileCache, CompilesOnceAndCopiesForTheSameSourceAfterwards) {
  const Made first = make();
  EXPECT_EQ(first.status, 0);
  EXPECT_TRUE(first.compiled);
  EXPECT_EQ(first.output, "kept\n");
  ASSERT_EQ(kept().size(), 1u);
  struct stat st;
  ASSERT_EQ(stat((cache_ + "/" + kept()[0]).c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(cache_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  const Made second = make();
  EXPECT_EQ(second.status, 0);
  // The program exists in a new directory although the touch never ran, so it came from the cache.
  EXPECT_FALSE(second.compiled);
  EXPECT_EQ(second.output, "kept\n");

  // Another source is another program.
  const Made other = make("#include <cstdio>\nint main() { std::puts(\"other\"); }\n");
  EXPECT_TRUE(other.compiled);
  EXPECT_EQ(other.output, "other\n");
  EXPECT_EQ(kept().size(), 2u);
}

TEST_F(CompileCache, AFailedCompileKeepsNothingAndKeepsItsStatus) {
  const Made broken = make("int main( {\n");
  EXPECT_NE(broken.status, 0);
  // The && keeps the touch from running after g++ fails, so this holds although g++ was started.
  EXPECT_FALSE(broken.compiled);
  EXPECT_TRUE(kept().empty());
}

TEST_F(CompileCache, NothingIsKeptOrTakenWhereOthersCouldWrite) {
  struct Case {
    const char* name;
    std::string setting;          // PELMARIN_COMPILE_CACHE
    // It runs while the setting still names cache_, and before the second make() that must compile
    // again.
    std::function<void()> spoil;  // done to the cache after a first compile
  };
  const std::vector<Case> cases = {
      {"turned off", "off", [] {}},
      {"turned off by an empty value", "", [] {}},
      {"a relative directory", "relative/kept", [] {}},
      {"a directory others can write", cache_, [this] { chmod(cache_.c_str(), 0777); }},
      {"a kept program others can write", cache_,
       [this] {
         // Mode 0722 leaves the owner's rights whole, so only the write bits of group and others
         // can cause the refusal.
         for (const std::string& name : kept()) chmod((cache_ + "/" + name).c_str(), 0722);
       }},
  };
  for (const Case& c : cases) {
    // Removing the directory also removes the mode the case before gave it; the next make() starts
    // from a new one.
    run_program("rm -rf " + shell_quote(cache_));
    // This fills the cache: without it the second make() would compile anyway and the case would
    // prove nothing.
    make();
    c.spoil();
    setenv("PELMARIN_COMPILE_CACHE", c.setting.c_str(), 1);
    EXPECT_TRUE(make().compiled) << c.name;
    setenv("PELMARIN_COMPILE_CACHE", cache_.c_str(), 1);
  }
  // "off" is not a directory that is made.
  EXPECT_FALSE(file_exists("off"));
  setenv("PELMARIN_COMPILE_CACHE", "off", 1);
  EXPECT_EQ(through_compile_cache(kCompile, kSource, "prog"), kCompile);
}

TEST_F(CompileCache, AFullDiskKeepsNothingAndTheProgramIsMadeAllTheSame) {
  SmallFileSystem small(cache_root_.path() + "/small", "64k");
  if (!small.mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here: " << small.error();
  const std::string full = cache_root_.path() + "/small/kept";
  setenv("PELMARIN_COMPILE_CACHE", full.c_str(), 1);
  // The directory is made before the space is used up, so what fails later is keeping the program,
  // not making its directory.
  ASSERT_EQ(mkdir(full.c_str(), 0700), 0);
  small.leave_free(0);
  ScratchDir dir;
  write_file("prog.cc", kSource);
  // The working directory is a separate scratch directory, so g++ can write prog, and the failed
  // keeping must not show in the exit status.
  EXPECT_EQ(run_command(through_compile_cache(kCompile, kSource, "prog")), 0);
  EXPECT_EQ(run_program("./prog").out, "kept\n");
  EXPECT_TRUE(list_dir(full).empty());
}

}  // namespace
