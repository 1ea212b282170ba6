#include "runner/line_scan.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

LineScan scan_lines(const std::string& path,
                    const std::function<bool(const std::string&)>& is_whole) {
  LineScan scan;
  std::ifstream in(path, std::ios::binary);
  if (!in) return scan;
  scan.opened = true;
  std::string line;
  while (std::getline(in, line)) {
    ++scan.lines;
    // getline reaches the end of the file only on a line without its line end.
    if (!in.eof() && is_whole(line)) ++scan.complete;
  }
  return scan;
}

std::size_t count_fields(const std::string& line) {
  std::size_t fields = 0;
  bool in_field = false;
  for (char c : line) {
    const bool blank = c == ' ' || c == '\t';
    if (!blank && !in_field) ++fields;
    in_field = !blank;
  }
  return fields;
}

bool is_executable_file(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}
