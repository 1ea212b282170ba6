// The programs kept between runs, with the real g++: what is copied, what is compiled, and the
// directories that are not trusted.
#include "runner/compile_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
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
    return {status, file_exists("compiled"),
            file_exists("prog") ? run_program("./prog").out : std::string()};
  }
  // What the cache holds but the digests beside the programs.
  std::vector<std::string> kept() const {
    std::vector<std::string> names;
    for (const std::string& name : list_dir(cache_))
      if (name.size() <= 7 || name.compare(name.size() - 7, 7, ".sha256") != 0)
        names.push_back(name);
    return names;
  }
  // The one kept program's path (its digest beside it).
  std::string kept_program() const {
    for (const std::string& name : kept())
      if (name.find('.') == std::string::npos) return cache_ + "/" + name;
    ADD_FAILURE() << "no kept program";
    return "";
  }

  ScratchDir cache_root_;
  std::string cache_;
};

TEST_F(CompileCache, CompilesOnceAndCopiesForTheSameSourceAfterwards) {
  const Made first = make();
  EXPECT_EQ(first.status, 0);
  EXPECT_TRUE(first.compiled);
  EXPECT_EQ(first.output, "kept\n");
  // The program and its digest, as coreutils computes it.
  ASSERT_EQ(kept().size(), 1u);
  ASSERT_EQ(list_dir(cache_).size(), 2u);
  const std::string program = kept_program();
  EXPECT_EQ(read_file(program + ".sha256"),
            run_program("sha256sum " + shell_quote(program)).out.substr(0, 64) + "\n");
  struct stat st;
  ASSERT_EQ(stat(program.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(cache_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  const Made second = make();
  EXPECT_EQ(second.status, 0);
  EXPECT_FALSE(second.compiled);
  EXPECT_EQ(second.output, "kept\n");

  // Another source is another program.
  const Made other = make("#include <cstdio>\nint main() { std::puts(\"other\"); }\n");
  EXPECT_TRUE(other.compiled);
  EXPECT_EQ(other.output, "other\n");
  EXPECT_EQ(kept().size(), 2u);
  EXPECT_EQ(list_dir(cache_).size(), 4u);
}

// A kept program that is not what was kept is never run: it is removed, compiled afresh and
// kept again, with one line that says so; one kept without its digest is compiled afresh too.
TEST_F(CompileCache, AProgramThatIsNotTheOneKeptIsCompiledAfresh) {
  struct Case {
    const char* name;
    std::function<void(const std::string& program)> spoil;
    bool said;
  };
  const std::vector<Case> cases = {
      {"cut short, as a crash leaves it",
       [](const std::string& program) { ASSERT_EQ(truncate(program.c_str(), 4096), 0); }, true},
      {"replaced by another program",
       [](const std::string& program) {
         ScratchDir other;
         write_file("other.cc", "#include <cstdio>\nint main() { std::puts(\"replaced\"); }\n");
         ASSERT_EQ(
             run_program("g++ -o other other.cc && cat other > " + shell_quote(program)).status, 0);
       },
       true},
      {"one bit changed",
       [](const std::string& program) {
         std::string bytes = read_file(program);
         bytes[bytes.size() / 2] ^= 1;
         write_file(program, bytes);
       },
       true},
      {"kept without its digest",
       [](const std::string& program) { unlink((program + ".sha256").c_str()); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_program("rm -rf " + shell_quote(cache_));
    ASSERT_TRUE(make().compiled);
    const std::string program = kept_program();
    c.spoil(program);
    testing::internal::CaptureStdout();
    const Made again = make();
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(again.status, 0);
    EXPECT_TRUE(again.compiled);
    EXPECT_EQ(again.output, "kept\n");
    if (c.said) {
      EXPECT_EQ(said, "---> The kept program prog (" + program +
                          ") is not the one kept there, cut short or replaced: removed, and "
                          "compiled afresh\n");
    } else {
      EXPECT_EQ(said, "");
    }
    // Kept again whole, and copied from then on.
    EXPECT_EQ(read_file(program + ".sha256"),
              run_program("sha256sum " + shell_quote(program)).out.substr(0, 64) + "\n");
    const Made copied = make();
    EXPECT_FALSE(copied.compiled);
    EXPECT_EQ(copied.output, "kept\n");
  }
}

// Past 200 programs the least recently used go, each with its digest; a digest left without its
// program for a day goes too.
TEST_F(CompileCache, PruningRemovesEachProgramWithItsDigest) {
  ASSERT_EQ(mkdir(cache_.c_str(), 0700), 0);
  const auto old_file = [](const std::string& path, const std::string& text, long age) {
    write_file(path, text);
    const struct timespec times[2] = {{time(nullptr) - age, 0}, {time(nullptr) - age, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
  };
  for (int k = 0; k < 205; ++k) {
    const std::string name =
        cache_ + "/" + std::string(64 - std::to_string(k).size(), 'a') + std::to_string(k);
    // The older the lower k.
    old_file(name, "program", 100000 - k);
    old_file(name + ".sha256", "digest\n", 100000 - k);
  }
  old_file(cache_ + "/" + std::string(64, 'b') + ".sha256", "digest\n", 2 * 24 * 3600);
  old_file(cache_ + "/" + std::string(64, 'c') + ".sha256", "digest\n", 60);
  ASSERT_TRUE(make().compiled);
  std::size_t programs = 0;
  for (const std::string& name : list_dir(cache_)) {
    if (name.size() > 7 && name.compare(name.size() - 7, 7, ".sha256") == 0) {
      // None without its program but the recent one.
      EXPECT_TRUE(file_exists(cache_ + "/" + name.substr(0, name.size() - 7)) ||
                  name == std::string(64, 'c') + ".sha256")
          << name;
      continue;
    }
    ++programs;
    EXPECT_TRUE(file_exists(cache_ + "/" + name + ".sha256")) << name;
  }
  // 150 kept of the 205, and the one just compiled.
  EXPECT_EQ(programs, 151u);
  EXPECT_FALSE(file_exists(cache_ + "/" + std::string(63, 'a') + "0"));
  EXPECT_TRUE(file_exists(cache_ + "/" + std::string(61, 'a') + "204"));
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
    std::function<void()> spoil;  // done to the cache after a first compile
  };
  const std::vector<Case> cases = {
      {"turned off", "off", [] {}},
      {"turned off by an empty value", "", [] {}},
      {"a relative directory", "relative/kept", [] {}},
      {"a directory others can write", cache_, [this] { chmod(cache_.c_str(), 0777); }},
      {"a kept program others can write", cache_, [this] { chmod(kept_program().c_str(), 0722); }},
  };
  for (const Case& c : cases) {
    run_program("rm -rf " + shell_quote(cache_));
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

// Past 200 kept programs the least recently used go, down to 150, when a program is kept: the
// order is the time of the last use, so an old program copied a moment ago stays. Below the
// limit nothing goes; a half-made copy is removed only once a day old.
TEST_F(CompileCache, PastTheLimitTheLeastRecentlyUsedProgramsGo) {
  // A real kept program, its last use long ago.
  const std::string old_source = "#include <cstdio>\nint main() { std::puts(\"old\"); }\n";
  ASSERT_TRUE(make(old_source).compiled);
  ASSERT_EQ(kept().size(), 1u);
  const std::string old_program = kept()[0];
  const std::time_t now = std::time(nullptr);
  const auto set_used = [&](const std::string& name, std::time_t when) {
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (cache_ + "/" + name).c_str(), times, 0), 0) << name;
  };
  set_used(old_program, now - 400 * 24 * 3600);
  // Programs of other networks, each used a day after the one before, the oldest 300 days ago.
  std::vector<std::string> others;  // oldest first
  const auto add_others = [&](std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      char name[65];
      std::snprintf(name, sizeof name, "%064zx", others.size() + 1);
      write_file(cache_ + "/" + name, "a program\n");
      chmod((cache_ + "/" + name).c_str(), 0700);
      others.push_back(name);
      set_used(name, now - static_cast<std::time_t>(300 - others.size()) * 24 * 3600);
    }
  };
  add_others(199);
  write_file(cache_ + "/.0123456789abcdef", "half a copy");  // two days old
  set_used(".0123456789abcdef", now - 2 * 24 * 3600);
  write_file(cache_ + "/.fedcba9876543210", "half a copy");  // a run making it now
  ASSERT_EQ(kept().size(), 202u);

  // 200 programs, at the limit: none goes for the new one.
  const std::string first_source = "#include <cstdio>\nint main() { std::puts(\"first\"); }\n";
  ASSERT_TRUE(make(first_source).compiled);
  std::vector<std::string> listed = kept();
  EXPECT_EQ(listed.size(), 202u) << "the stale half-made copy goes, every program stays";
  EXPECT_FALSE(std::binary_search(listed.begin(), listed.end(), ".0123456789abcdef"));
  EXPECT_TRUE(std::binary_search(listed.begin(), listed.end(), ".fedcba9876543210"));
  EXPECT_TRUE(std::binary_search(listed.begin(), listed.end(), old_program));

  // The old program is used again: it is copied, and now the most recently used.
  const Made again = make(old_source);
  EXPECT_FALSE(again.compiled);
  EXPECT_EQ(again.output, "old\n");

  // Ten more programs of other networks: 211, past the limit. The next new program keeps
  // the 150 most recently used and itself.
  add_others(10);
  std::vector<std::string> by_use = others;  // least recently used first
  listed = kept();
  for (const std::string& name : listed)
    if (name[0] != '.' && name != old_program &&
        std::find(others.begin(), others.end(), name) == others.end())
      by_use.push_back(name);  // the first source's program, used after every other
  by_use.push_back(old_program);
  ASSERT_EQ(by_use.size(), 211u);
  const std::string last_source = "#include <cstdio>\nint main() { std::puts(\"last\"); }\n";
  const Made last = make(last_source);
  EXPECT_TRUE(last.compiled);
  EXPECT_EQ(last.output, "last\n");
  std::vector<std::string> expected(by_use.end() - 150, by_use.end());
  expected.push_back(".fedcba9876543210");
  listed = kept();
  for (const std::string& name : listed)
    if (std::find(by_use.begin(), by_use.end(), name) == by_use.end() && name[0] != '.')
      expected.push_back(name);  // the last source's program
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected.size(), 152u);
  EXPECT_EQ(listed, expected);
  EXPECT_TRUE(std::binary_search(listed.begin(), listed.end(), old_program));
  // What stayed still runs from the kept copies; what went is compiled again.
  EXPECT_FALSE(make(old_source).compiled);
  EXPECT_FALSE(make(last_source).compiled);
  EXPECT_FALSE(make(first_source).compiled);
}

TEST_F(CompileCache, AFullDiskKeepsNothingAndTheProgramIsMadeAllTheSame) {
  SmallFileSystem small(cache_root_.path() + "/small", "64k");
  REQUIRE_MOUNTED(small);
  const std::string full = cache_root_.path() + "/small/kept";
  setenv("PELMARIN_COMPILE_CACHE", full.c_str(), 1);
  ASSERT_EQ(mkdir(full.c_str(), 0700), 0);
  small.leave_free(0);
  ScratchDir dir;
  write_file("prog.cc", kSource);
  EXPECT_EQ(run_command(through_compile_cache(kCompile, kSource, "prog")), 0);
  EXPECT_EQ(run_program("./prog").out, "kept\n");
  EXPECT_TRUE(list_dir(full).empty());
}

}  // namespace

// A program the build compiled is copied, never compiled, when its bytes are those of its
// digest; one damaged or missing is left as it is and said, and nothing is taken from the build
// when nothing is kept.
TEST_F(CompileCache, ABuiltProgramIsCopiedOnlyWhenItIsTheOneBuilt) {
  const std::string built = cache_root_.path() + "/precompiled";
  setenv("PELMARIN_COMPILE_CACHE", (built + "/kept").c_str(), 1);
  ASSERT_TRUE(make().compiled);  // as the build keeps its programs
  std::string program;
  for (const std::string& name : list_dir(built + "/kept"))
    if (name.find('.') == std::string::npos) program = built + "/kept/" + name;
  ASSERT_FALSE(program.empty());
  setenv("PELMARIN_COMPILE_CACHE", cache_.c_str(), 1);

  const auto copy = [&built] {
    ScratchDir dir;
    const BuiltProgram made = copy_built_program(kCompile, kSource, "prog", built);
    EXPECT_FALSE(file_exists("compiled"));
    return std::make_pair(made, file_exists("prog") ? run_program("./prog").out : "");
  };
  const auto [whole, output] = copy();
  EXPECT_TRUE(whole.copied);
  EXPECT_EQ(whole.fault, "");
  EXPECT_EQ(output, "kept\n");
  // Nothing was compiled for the user's cache either.
  EXPECT_TRUE(kept().empty());

  const std::string bytes = read_file(program);
  std::string damaged = bytes;
  damaged[damaged.size() / 2] ^= 1;
  write_file(program, damaged);
  const auto [changed, nothing] = copy();
  EXPECT_FALSE(changed.copied);
  EXPECT_EQ(changed.fault, "(" + program + ") is not the one built, cut short or replaced");
  EXPECT_EQ(nothing, "");
  EXPECT_EQ(read_file(program), damaged) << "the build's file is not the run's to remove";

  ASSERT_EQ(std::remove(program.c_str()), 0);
  const auto [missing, none] = copy();
  EXPECT_FALSE(missing.copied);
  EXPECT_EQ(missing.fault, "is missing (none for this compiler and GSL in " + built + "/kept)");

  write_file(program, bytes);
  chmod(program.c_str(), 0700);
  setenv("PELMARIN_COMPILE_CACHE", "off", 1);
  const auto [off, still_none] = copy();
  EXPECT_FALSE(off.copied);
  EXPECT_EQ(off.fault, "");
  EXPECT_EQ(still_none, "");
}
