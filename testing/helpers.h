// Shared test helpers: a scratch working directory, files, running programs
// with an answer on standard input, and the stand-in image viewer.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Creates a fresh directory, makes it the working directory, and on
// destruction goes back and removes it.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& text);
bool file_exists(const std::string& path);
// Entry names of a directory, sorted, without "." and "..".
std::vector<std::string> list_dir(const std::string& path);
// What module_SSODE holds after a complete run on `cpus` CPUs, in list_dir's order.
std::vector<std::string> steady_state_module_files(int cpus);
// Lines of a text, without their line ends; a final line end starts no line.
std::vector<std::string> split_lines(const std::string& text);
// The lines, each followed by a line end.
std::string join_lines(const std::vector<std::string>& lines);
// Whitespace-separated fields of a line.
std::vector<std::string> split_fields(const std::string& line);
// Replaces the one `piece` of `text` by `by`, for a generated program as it
// was before a change; a piece not found exactly once fails the test.
void replace_once(std::string& text, const std::string& piece, const std::string& by);

struct RunResult {
  int status;  // exit status as the shell sees it; 128+n after signal n
  std::string out;
  std::string err;
};

// Runs a shell command line in the working directory with `input` on its
// standard input and captures both output streams.
RunResult run_program(const std::string& command, const std::string& input = "");

// Writes an `eog` into `dir`/bin that records its arguments in
// `dir`/eog_calls.log, and returns a PATH with that bin first.
std::string install_stand_in_viewer(const std::string& dir);

// Width and height from a PNG's header chunk, or 0x0 when the file is no PNG.
std::pair<std::uint32_t, std::uint32_t> png_size(const std::string& path);

// Quotes a text for the shell (the runner's shell_quoted).
std::string shell_quote(const std::string& text);
