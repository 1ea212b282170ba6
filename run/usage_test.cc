#include "run/usage.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "network/exit_status.h"
#include "testing/helpers.h"

namespace {

// The statuses of a text: every number of the "Exit statuses:" paragraph of
// --help, or of the first column of the README's table.
std::set<int> numbers_in(const std::string& text) {
  std::set<int> numbers;
  const std::regex number(R"((^|[\s|,(])(\d+)(?=[\s,;|]))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), number);
       it != std::sregex_iterator(); ++it)
    numbers.insert(std::stoi((*it)[2]));
  return numbers;
}

std::set<int> shell_statuses() {
  std::set<int> statuses;
  for (const exit_status::Entry& entry : exit_status::kAll)
    // The one status two faults share: a directory that cannot be written to.
    EXPECT_TRUE(statuses.insert(exit_status::seen_by_shell(entry.status)).second ||
                entry.status == exit_status::kNotWritten)
        << entry.name << ": two statuses the shell cannot tell apart";
  return statuses;
}

TEST(Usage, NamesEveryExitStatusAndOnlyThose) {
  const std::string help = usage_text();
  const std::size_t begin = help.find("Exit statuses: ");
  const std::size_t end = help.find("\n\nOptions:");
  ASSERT_NE(begin, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  std::string paragraph = help.substr(begin, end - begin);
  // Numbers that are no status: "from 1 up", "(from 1)".
  for (const char* not_a_status : {"from 1 up", "row (from 1)"}) {
    const std::size_t at = paragraph.find(not_a_status);
    if (at != std::string::npos) paragraph.erase(at, std::string(not_a_status).size());
  }
  EXPECT_EQ(numbers_in(paragraph), shell_statuses());
  EXPECT_NE(help.find("130, 143 or 129 run\ninterrupted by SIGINT, SIGTERM or SIGHUP"),
            std::string::npos);
}

TEST(Usage, TheReadmeTableExplainsEveryExitStatus) {
  const std::string readme = read_file(std::string(PELMARIN_SOURCE_DIR) + "/README.md");
  const std::size_t begin = readme.find("## Exit statuses");
  ASSERT_NE(begin, std::string::npos);
  // The first cell of every row of the table that follows the heading.
  std::set<int> in_table;
  std::size_t line = readme.find("\n|", begin);
  while (line != std::string::npos && readme.compare(line, 2, "\n|") == 0) {
    const std::size_t cell_end = readme.find('|', line + 2);
    for (int n : numbers_in(readme.substr(line + 2, cell_end - line - 2))) in_table.insert(n);
    line = readme.find('\n', line + 1);
  }
  EXPECT_EQ(in_table, shell_statuses());
}

}  // namespace
