/*
 * Checks the option scanner through its two public functions, with tables of argument lists and
 * the count, remaining arguments or exact error text expected of each. Accepted, absent and
 * refused options are tried for --cpus; --states then repeats the main cases with its own range
 * and words, and shows that 0 is a real count there.
 */
#include "run/cpus_option.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

TEST(CpusOption, TakesTheCountAndKeepsTheOtherArguments) {
  struct Case {
    Args arguments;
    int cpus;
    Args rest;
  };
  // The rows cover both spellings, a flag before and after the file, and the upper limit. Given 2
  // and then 3, the later count wins; "007" is read in base 10 and gives 7. In the last row --help
  // alone is enough to satisfy the rule that something must remain besides the option.
  const std::vector<Case> cases = {
      {{"--cpus", "4", "screen.inp"}, 4, {"screen.inp"}},
      {{"screen.inp", "--cpus", "16"}, 16, {"screen.inp"}},
      {{"--cpus=8", "screen.inp", "extra"}, 8, {"screen.inp", "extra"}},
      {{"--cpus", "2", "--cpus", "3", "screen.inp"}, 3, {"screen.inp"}},
      {{"--cpus", "007", "screen.inp"}, 7, {"screen.inp"}},
      {{"--cpus", "2147483647", "screen.inp"}, 2147483647, {"screen.inp"}},
      {{"--cpus", "1", "--help"}, 1, {"--help"}},
  };
  for (const Case& c : cases) {
    const CpusOption option = take_cpus_option(c.arguments);
    // The label reads the first two words, so a new row needs at least two arguments.
    EXPECT_EQ(option.error, "") << c.arguments[0] << " " << c.arguments[1];
    EXPECT_EQ(option.count, c.cpus) << c.arguments[0] << " " << c.arguments[1];
    EXPECT_EQ(option.rest, c.rest) << c.arguments[0] << " " << c.arguments[1];
  }
}

TEST(CpusOption, WithoutTheOptionNothingChanges) {
  // "--cpu" and "-cpus" are near misses: the flag must match whole or be followed by "=", so they
  // stay in rest like ordinary words, and so does the "4".
  for (const Args& arguments : {Args{}, Args{"screen.inp"}, Args{"a.inp", "b.inp"}, Args{"--help"},
                                Args{"--cpu", "4"}, Args{"-cpus"}}) {
    const CpusOption option = take_cpus_option(arguments);
    EXPECT_EQ(option.error, "");
    EXPECT_FALSE(option.count.has_value());
    EXPECT_EQ(option.rest, arguments);
  }
}

TEST(CpusOption, RefusesCountsThatAreNotPositiveWholeNumbers) {
  // The upper limit is spelled out, so the expected text holds where int has 32 bits.
  const std::string range = "--cpus needs a whole number of CPU cores from 1 to 2147483647, not ";
  // A flag at the end has no word to quote and gets the message with an example. "--cpus=" and an
  // empty next word both arrive as empty text and share one message. 2147483648 is one above the
  // limit, and the twenty nines overflow even a 64-bit long.
  const std::vector<std::pair<Args, std::string>> cases = {
      {{"screen.inp", "--cpus"}, "--cpus needs a number of CPU cores, for example --cpus 4"},
      {{"--cpus", "0", "screen.inp"}, range + "\"0\""},
      {{"--cpus", "-2", "screen.inp"}, range + "\"-2\""},
      {{"--cpus", "+2", "screen.inp"}, range + "\"+2\""},
      {{"--cpus", "four", "screen.inp"}, range + "\"four\""},
      {{"--cpus", "4x", "screen.inp"}, range + "\"4x\""},
      {{"--cpus", " 4", "screen.inp"}, range + "\" 4\""},
      {{"--cpus", "2.5", "screen.inp"}, range + "\"2.5\""},
      {{"--cpus", "", "screen.inp"}, range + "\"\""},
      {{"--cpus=", "screen.inp"}, range + "\"\""},
      {{"--cpus", "2147483648", "screen.inp"}, range + "\"2147483648\""},
      {{"--cpus", "99999999999999999999", "screen.inp"}, range + "\"99999999999999999999\""},
      {{"--cpus", "screen.inp"}, range + "\"screen.inp\""},
      {{"--cpus", "4"}, "--cpus needs an input file to run"},
  };
  for (const auto& [arguments, error] : cases) {
    EXPECT_EQ(take_cpus_option(arguments).error, error) << arguments[0] << " " << arguments[1];
  }
}

// --states takes 0 (no search) up to 65536 start points, by the same rules.
TEST(StatesOption, TakesZeroUpAndRefusesOtherWords) {
  const std::string range = "--states needs a whole number of start points from 0 to 65536, not ";
  const std::vector<std::pair<Args, std::string>> refused = {
      {{"screen.inp", "--states"},
       "--states needs a number of start points, for example --states 16"},
      {{"--states", "-1", "screen.inp"}, range + "\"-1\""},
      {{"--states", "65537", "screen.inp"}, range + "\"65537\""},
      {{"--states", "many", "screen.inp"}, range + "\"many\""},
      {{"--states", "0"}, "--states needs an input file to run"},
  };
  for (const auto& [arguments, error] : refused)
    EXPECT_EQ(take_states_option(arguments).error, error) << arguments[0] << " " << arguments[1];
  for (const auto& [arguments, count] :
       std::vector<std::pair<Args, int>>{{{"--states", "0", "s.inp"}, 0},
                                         {{"s.inp", "--states=1"}, 1},
                                         {{"--cpus", "2", "--states", "64", "s.inp"}, 64}}) {
    const CountOption option = take_states_option(arguments);
    EXPECT_EQ(option.error, "");
    EXPECT_EQ(option.count, count);
    // Only the last word is compared, because the third row leaves "--cpus" and "2" in front of
    // the file.
    EXPECT_EQ(option.rest.back(), "s.inp");
  }
}

}  // namespace
