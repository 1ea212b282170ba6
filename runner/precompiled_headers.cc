/*
 * Precompiles one header for each compile command ahead of time and later adds it to the same
 * command when a program is compiled. Both sides get the file name from header_for, so a command
 * with other options finds no file and runs as it was given. The preparing side starts all the g++
 * processes first and then waits for each. The using side checks the owner, mode and kind of the
 * directory, its parent, the header and its .gch before it names the header to g++.
 */
#include "runner/precompiled_headers.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <sstream>

#include "runner/file_digest.h"
#include "runner/shell.h"

namespace {

bool owned_safely(const struct stat& st) {
  return (st.st_uid == geteuid() || st.st_uid == 0) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool safe_entry(const std::string& path, bool directory) {
  struct stat st;
  // lstat judges a symbolic link itself, which is neither a directory nor a regular file, so a
  // link is refused wherever it points.
  if (lstat(path.c_str(), &st) != 0 || !owned_safely(st)) return false;
  return directory ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

// The options of a g++ command that a precompiled header must have been made with: every
// option but the output, the libraries and their directories.
std::string header_options(const std::string& compile) {
  // From "g++ -O2 -o a a.cc -lgsl" only "-O2 " is left. The order of the options counts, as
  // header_for hashes this text.
  std::istringstream words(compile);
  std::string word, options;
  words >> word;  // g++
  while (words >> word) {
    if (word == "-o") {
      words >> word;
    } else if (word.size() > 1 && word[0] == '-' && word[1] != 'l' && word[1] != 'L') {
      options += word + " ";
    }
  }
  return options;
}

// The header precompiled for exactly these options: g++ takes a form made with other
// optimisation options for one that fits, and the program it then makes is not the same.
std::string header_for(const std::string& dir, const std::string& program,
                       const std::string& compile) {
  return dir + "/" + program + "-" + sha256_hex(header_options(compile)).substr(0, 16) + ".h";
}

std::string parent_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string include_lines(const std::string& source) {
  std::istringstream lines(source);
  std::string includes;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("#include", 0) != 0) continue;
    const std::size_t open = line.find('<'), close = line.find('>');
    // A quoted include has no angle brackets and is left out; anything after the ">" is dropped.
    if (open != std::string::npos && close != std::string::npos && open < close)
      includes += "#include " + line.substr(open, close - open + 1) + "\n";
  }
  return includes;
}

std::string prepare_precompiled_headers(const std::vector<GeneratedProgram>& programs,
                                        const std::string& dir) {
  // Headers of earlier commands go.
  run_command("rm -rf " + shell_quoted(dir));
  if (mkdir(dir.c_str(), 0755) != 0) return "cannot make " + dir;
  // The umask may have cut mkdir's mode; chmod sets 0755 whatever it is, so other users can read
  // the headers.
  chmod(dir.c_str(), 0755);
  std::vector<std::pair<int, std::string>> compiling;
  for (const GeneratedProgram& generated : programs) {
    for (const std::string& compile : generated.compiles) {
      const std::string header = header_for(dir, generated.program, compile);
      const std::string form = header + ".gch";
      // The temporary stream is closed at the end of this statement, so the header is fully
      // written before its g++ starts.
      std::ofstream(header, std::ios::trunc) << include_lines(generated.source);
      compiling.emplace_back(
          start_command("rm -f " + shell_quoted(form) + " && g++ " + header_options(compile) +
                        "-x c++-header " + shell_quoted(header) + " -o " + shell_quoted(form) +
                        " && chmod 0644 " + shell_quoted(header) + " " + shell_quoted(form)),
          form);
    }
  }
  std::string failed;
  for (const auto& [pid, form] : compiling) {
    // A command that did not start counts as failed through -1. The loop goes on after a failure,
    // so every started command is waited for and every failed form named.
    const int status = pid < 0 ? -1 : finish_command(pid);
    if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0))
      failed += (failed.empty() ? "" : ", ") + form;
  }
  return failed.empty() ? "" : "cannot precompile " + failed;
}

bool only_owner_writes(const std::string& dir) {
  return safe_entry(dir, true) && safe_entry(parent_of(dir), true);
}

std::string precompiled_directory() {
  char executable[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
  if (length <= 0) return "";
  // readlink writes no terminating zero; the byte kept free above holds it.
  executable[length] = '\0';
  // Beside the executable in the build tree; under the prefix's lib/pelmarin once installed.
  const std::string bin = parent_of(executable);
  for (const std::string& dir :
       {bin + "/precompiled", parent_of(bin) + "/lib/pelmarin/precompiled"})
    if (only_owner_writes(dir)) return dir;
  return "";
}

std::string with_precompiled_header(const std::string& compile, const std::string& program,
                                    const std::string& dir) {
  if (dir.empty() || compile.rfind("g++ ", 0) != 0 || !only_owner_writes(dir)) return compile;
  const std::string header = header_for(dir, program, compile);
  if (!safe_entry(header, false) || !safe_entry(header + ".gch", false)) return compile;
  // substr(3) keeps the blank after "g++", so the command's own options follow the header
  // unchanged.
  return "g++ -include " + shell_quoted(header) + compile.substr(3);
}
