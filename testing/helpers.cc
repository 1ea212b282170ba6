/*
 * Gives the tests their scratch directories, file access, text splitting and program runs.
 * ScratchDir changes the working directory of the whole process, so relative paths given to the
 * other helpers follow the innermost one alive. run_program() passes input and output through
 * files in a temporary directory of its own, which leaves the working directory to the command.
 */
#include "testing/helpers.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "runner/shell.h"

ScratchDir::ScratchDir() {
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) throw std::runtime_error("getcwd");
  // Kept for the destructor to go back to, so nested scratch directories must end in the reverse
  // order of their making.
  previous_ = cwd;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/pelmarin-test-XXXXXX";
  // mkdtemp replaces the X's in place and so needs a writable buffer with a terminating NUL.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = buf.data();
  if (chdir(path_.c_str()) != 0) throw std::runtime_error("chdir");
}

ScratchDir::~ScratchDir() {
  // The directory is left before it is removed; if the way back fails, it stays on disk.
  if (chdir(previous_.c_str()) != 0) return;
  const std::string rm = "rm -rf " + shell_quote(path_);
  if (std::system(rm.c_str()) != 0) return;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty text, the same as an empty file. Reading to the
  // end without asking for the size also suits /proc files, which report a size of 0.
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

bool file_exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

std::vector<std::string> list_dir(const std::string& path) {
  std::vector<std::string> names;
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  // readdir promises no order; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> steady_state_module_files(int cpus) {
  std::vector<std::string> names = {"SSCHECK",
                                    "SSCHECK.cc",
                                    "SSCHECK_parallel_runfile.sh",
                                    "SSODE",
                                    "SSODE.cc",
                                    "SSODE_parallel_runfile.sh",
                                    "make_param_blocks.sh"};
  for (int k = 1; k <= cpus; ++k)
    for (const char* stem : {"ParameterBlock_CPU", "checked_CPU", "results_CPU"})
      names.push_back(stem + std::to_string(k));
  // Text order differs from the order of building: with 10 CPUs, checked_CPU10 comes before
  // checked_CPU2.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  // "a\n\nb" gives "a", "" and "b", while "a\n" gives just "a", because the loop ends once start
  // reaches the size.
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string join_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::pair<std::uint32_t, std::uint32_t> png_size(const std::string& path) {
  const std::string data = read_file(path);
  const std::string signature = "\x89PNG\r\n\x1a\n";
  // 24 bytes cover the signature (0 to 7), the chunk length (8 to 11), its type (12 to 15), the
  // width (16 to 19) and the height (20 to 23).
  if (data.size() < 24 || data.compare(0, 8, signature) != 0 || data.compare(12, 4, "IHDR") != 0)
    return {0, 0};
  auto be32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    // The cast keeps bytes from 0x80 up from being sign-extended: 00 00 02 80 gives 2 * 256 + 128
    // = 640.
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(data[at + i]);
    return v;
  };
  return {be32(16), be32(20)};
}

std::vector<std::string> split_fields(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> fields;
  std::string field;
  while (in >> field) fields.push_back(field);
  return fields;
}

void replace_once(std::string& text, const std::string& piece, const std::string& by) {
  const std::size_t at = text.find(piece);
  // A failed ASSERT returns from this function with the text unchanged, but the calling test goes
  // on.
  ASSERT_NE(at, std::string::npos) << piece;
  ASSERT_EQ(text.find(piece, at + 1), std::string::npos) << piece;
  text.replace(at, piece.size(), by);
}

std::string shell_quote(const std::string& text) { return shell_quoted(text); }

RunResult run_program(const std::string& command, const std::string& input) {
  char pattern[] = "/tmp/pelmarin-run-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
  const std::string dir = pattern;
  write_file(dir + "/in", input);
  // The parentheses make the redirections hold for the whole command, even when it is a list such
  // as "a; b".
  const std::string line = "( " + command + " ) < " + shell_quote(dir + "/in") + " > " +
                           shell_quote(dir + "/out") + " 2> " + shell_quote(dir + "/err");
  const int raw = std::system(line.c_str());
  RunResult result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  result.out = read_file(dir + "/out");
  result.err = read_file(dir + "/err");
  const std::string rm = "rm -rf " + shell_quote(dir);
  if (std::system(rm.c_str()) != 0) result.err += "\n(could not remove " + dir + ")";
  return result;
}

std::string install_stand_in_viewer(const std::string& dir) {
  const std::string bin = dir + "/bin";
  mkdir(bin.c_str(), 0755);
  // The script joins its arguments with blanks and appends them as one line. The log's path is
  // fixed when the script is written, so with an absolute `dir` calls from any working directory
  // reach the same log.
  write_file(bin + "/eog",
             "#!/bin/sh\n"
             "printf '%s\\n' \"$*\" >> " +
                 shell_quote(dir + "/eog_calls.log") + "\n");
  chmod((bin + "/eog").c_str(), 0755);
  const char* path = std::getenv("PATH");
  return bin + ":" + (path != nullptr ? path : "/usr/bin:/bin");
}
