/*
 * Rewrites a console text in passes, the literal directory first, then regular expressions for the
 * estimate, the free space and dates.
 */
#include "testing/console_text.h"

#include <regex>

std::string normalised_console(const std::string& text, const std::string& directory) {
  std::string out = text;
  // An empty text would match at every position. The search resumes 5 characters on, the length of
  // "<dir>", past the placeholder just written.
  if (!directory.empty())
    for (std::size_t at = out.find(directory); at != std::string::npos;
         at = out.find(directory, at + 5))
      out.replace(at, directory.size(), "<dir>");
  out = std::regex_replace(out,
                           std::regex(R"(about [0-9.e+]+ [a-z]+ \(an estimate from [0-9]+ sets)"),
                           "about <time> (an estimate from <n> sets");
  out = std::regex_replace(out, std::regex(R"(of the [0-9.]+ [MG]B free here)"),
                           "of the <free> free here");
  out = std::regex_replace(
      out, std::regex(R"([0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}(:[0-9]{2})?)"), "<date>");
  return out;
}
