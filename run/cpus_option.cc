#include "run/cpus_option.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

const char* const kCpusFlag = "--cpus";

// Only plain digits: strtol alone would take " 4", "+4" and "4x".
std::optional<int> positive_count(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return {};
  errno = 0;
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (errno == ERANGE || value < 1 || value > INT_MAX) return {};
  return static_cast<int>(value);
}

std::string bad_count(const std::string& text) {
  return "--cpus needs a whole number of CPU cores from 1 to " + std::to_string(INT_MAX) +
         ", not \"" + text + "\"";
}

}  // namespace

CpusOption take_cpus_option(const std::vector<std::string>& arguments) {
  CpusOption option;
  const std::string joined_prefix = std::string(kCpusFlag) + "=";
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    std::string count;
    if (argument == kCpusFlag) {
      if (i + 1 == arguments.size()) {
        option.error = "--cpus needs a number of CPU cores, for example --cpus 4";
        return option;
      }
      count = arguments[++i];
    } else if (argument.rfind(joined_prefix, 0) == 0) {
      count = argument.substr(joined_prefix.size());
    } else {
      option.rest.push_back(argument);
      continue;
    }
    option.cpus = positive_count(count);
    if (!option.cpus) {
      option.error = bad_count(count);
      return option;
    }
  }
  if (option.cpus && option.rest.empty()) option.error = "--cpus needs an input file to run";
  return option;
}
