/*
 * Finds files by name and builds the shell command lines that act on them. Names come from a
 * directory listing or from the caller; commands_on_names quotes them and packs them into lines of
 * bounded length, and concatenation_into puts its own first command in front of such lines.
 * Building is kept apart from running: run_on_names and concatenate_into only pass the finished
 * lines to run_commands.
 */
#include "runner/working_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "runner/shell.h"

const char* const kCleaningCountFile = "tmp_clean_prev_run";

namespace {

// Well below the 128 KiB the kernel allows one argument, with room for head and tail.
const std::size_t kNamesPerLine = 100 * 1024;

// k of «prefix»«k», or 0 when the name is not of that form (or k has a leading zero).
long long number_after(const std::string& prefix, const std::string& name) {
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
  const std::string digits = name.substr(prefix.size());
  // Eighteen digits fit in a long long, so strtoll cannot overflow. The size test above leaves at
  // least one digit to look at.
  if (digits[0] == '0' || digits.size() > 18 ||
      digits.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  return std::strtoll(digits.c_str(), nullptr, 10);
}

}  // namespace

std::vector<std::string> numbered_files(const std::string& prefix, long long count,
                                        const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = opendir(directory.c_str());
  // A directory that cannot be opened gives the same empty result as one without matches.
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    const long long k = number_after(prefix, entry->d_name);
    // The lower bound also drops the 0 that number_after returns for foreign names.
    if (k >= 1 && k <= count) names.push_back(entry->d_name);
  }
  closedir(dir);
  // Byte order is the shell's order for names that differ in digits only.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> existing_files(const std::vector<std::string>& names) {
  std::vector<std::string> existing;
  struct stat info;
  // lstat does not follow links, so a dangling symbolic link still counts as existing.
  for (const std::string& name : names)
    if (lstat(name.c_str(), &info) == 0) existing.push_back(name);
  return existing;
}

std::vector<std::string> commands_on_names(const std::string& head,
                                           const std::vector<std::string>& names,
                                           const std::string& tail) {
  std::vector<std::string> commands;
  std::string line;
  for (const std::string& name : names) {
    const std::string word = shell_quoted(name);
    // A name longer than the limit still gets a line of its own, since an empty line is not
    // flushed.
    if (!line.empty() && line.size() + word.size() > kNamesPerLine) {
      commands.push_back(head + line + tail);
      line.clear();
    }
    line += " " + word;
  }
  if (!line.empty()) commands.push_back(head + line + tail);
  return commands;
}

void run_on_names(const std::string& head, const std::vector<std::string>& names,
                  const std::string& tail) {
  run_commands(commands_on_names(head, names, tail));
}

std::vector<std::string> concatenation_into(const std::vector<std::string>& names,
                                            const std::string& path) {
  // Emptying the file first lets the cat lines append, however many there are; path must therefore
  // not be among the names.
  std::vector<std::string> commands = {": > " + shell_quoted(path)};
  for (const std::string& command : commands_on_names("cat", names, " >> " + shell_quoted(path)))
    commands.push_back(command);
  return commands;
}

void concatenate_into(const std::vector<std::string>& names, const std::string& path) {
  run_commands(concatenation_into(names, path));
}
