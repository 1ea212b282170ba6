// A file written beside the one it replaces, so that a full disk or an I/O
// error leaves the previous file as it was instead of an empty or cut one.
#pragma once

#include <fstream>
#include <string>

class ReplacingFile {
 public:
  // Writes into `temporary` (truncated); `path` changes only on replace().
  ReplacingFile(std::string path, std::string temporary);
  // Removes the temporary file unless it replaced `path`.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  std::ostream& out() { return out_; }
  // Flushes and closes the temporary file. False when any write, the flush or
  // the close failed; fault() then says which file and why.
  bool finish();
  // Renames the finished temporary file over `path`; false (with fault()) when it cannot.
  bool replace();
  // "«path» cannot be written (No space left on device)", or empty.
  const std::string& fault() const { return fault_; }

 private:
  std::string path_, temporary_;
  std::ofstream out_;
  bool finished_ = false, replaced_ = false;
  std::string fault_;
};

// Writes `text` into `path` through «path».part; empty, or why it could not.
std::string write_replacing(const std::string& path, const std::string& text);
