/*
 * Takes one counted option out of the command line and keeps the other arguments in order. The
 * public functions hand their flag, range and wording to take_count_option, which scans the
 * arguments, lets count_in judge each count and bad_count word a refusal. The first bad count ends
 * the scan, so `rest` then holds just the arguments before it.
 */
#include "run/cpus_option.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// A count option: its flag, its range and the words of its messages.
struct CountFlag {
  std::string flag;
  long lowest, highest;
  std::string what;     // "CPU cores"
  std::string example;  // "--cpus 4"
};

// Only plain digits: strtol alone would take " 4", "+4" and "4x".
std::optional<int> count_in(const std::string& text, long lowest, long highest) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return {};
  // strtol does not clear errno on success, so an older ERANGE would refuse a good count. Where
  // long is no wider than int, ERANGE alone tells an overflow from INT_MAX.
  errno = 0;
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (errno == ERANGE || value < lowest || value > highest) return {};
  return static_cast<int>(value);
}

std::string bad_count(const CountFlag& kind, const std::string& text) {
  return kind.flag + " needs a whole number of " + kind.what + " from " +
         std::to_string(kind.lowest) + " to " + std::to_string(kind.highest) + ", not \"" + text +
         "\"";
}

CountOption take_count_option(const std::vector<std::string>& arguments, const CountFlag& kind) {
  CountOption option;
  const std::string joined_prefix = kind.flag + "=";
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    std::string count;
    if (argument == kind.flag) {
      if (i + 1 == arguments.size()) {
        option.error =
            kind.flag + " needs a number of " + kind.what + ", for example " + kind.example;
        return option;
      }
      // The next argument is the count whatever it looks like, so `--cpus --states` is refused
      // with "--states" as the bad count.
      count = arguments[++i];
    } else if (argument.rfind(joined_prefix, 0) == 0) {
      count = argument.substr(joined_prefix.size());
    } else {
      option.rest.push_back(argument);
      continue;
    }
    option.count = count_in(count, kind.lowest, kind.highest);
    // Tests whether a count was accepted, not whether it is zero: `--states 0` passes.
    if (!option.count) {
      option.error = bad_count(kind, count);
      return option;
    }
  }
  if (option.count && option.rest.empty()) option.error = kind.flag + " needs an input file to run";
  return option;
}

}  // namespace

CpusOption take_cpus_option(const std::vector<std::string>& arguments) {
  return take_count_option(arguments, {"--cpus", 1, INT_MAX, "CPU cores", "--cpus 4"});
}

CountOption take_states_option(const std::vector<std::string>& arguments) {
  return take_count_option(arguments, {"--states", 0, 65536, "start points", "--states 16"});
}

CountOption take_sample_option(const std::vector<std::string>& arguments) {
  CountOption option =
      take_count_option(arguments, {"--sample", 8, 1L << 30, "base points", "--sample 1024"});
  // A power of two shares no bit with the number below it: 1024 & 1023 is 0, but 12 & 11 is 8. The
  // range check has already kept out 0.
  const bool power_of_two = option.count && (*option.count & (*option.count - 1)) == 0;
  if (option.error.empty() && option.count && !power_of_two)
    option.error = "--sample needs a power of two of base points from 8 to " +
                   std::to_string(1L << 30) + " (8, 16, …, 1024, …), not \"" +
                   std::to_string(*option.count) + "\"";
  // A count out of range reads better with the power of two named.
  if (!option.error.empty() && option.error.find(" from 8 to ") != std::string::npos &&
      option.error.rfind("--sample needs a whole number", 0) == 0)
    option.error.replace(0, std::string("--sample needs a whole number").size(),
                         "--sample needs a power of two");
  return option;
}
