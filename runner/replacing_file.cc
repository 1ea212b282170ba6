/*
 * Writes go to a temporary file, which a rename puts over the target once flush and close have
 * succeeded. The first fault is kept and blocks the replacement. Without a replacement the
 * destructor removes the temporary file.
 */
#include "runner/replacing_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

std::string reason(int error) { return error != 0 ? std::strerror(error) : "a write failed"; }

}  // namespace

ReplacingFile::ReplacingFile(std::string path, std::string temporary)
    : path_(std::move(path)), temporary_(std::move(temporary)) {
  // Cleared so that an older error is not reported as the reason for a failed open.
  errno = 0;
  out_.open(temporary_, std::ios::trunc);
  if (!out_) fault_ = path_ + " cannot be written (" + reason(errno) + ")";
}

ReplacingFile::~ReplacingFile() {
  if (!replaced_) std::remove(temporary_.c_str());
}

bool ReplacingFile::finish() {
  // A repeated call, such as replace() after finish(), gives the first result again.
  if (finished_) return fault_.empty();
  finished_ = true;
  if (!fault_.empty()) return false;
  // A stream that failed before keeps the errno of its failed write, unless
  // something since has set another one; the flush and close set their own.
  const int earlier = out_.fail() ? errno : 0;
  errno = 0;
  out_.flush();
  out_.close();
  if (out_.fail())
    fault_ = path_ + " cannot be written (" + reason(earlier ? earlier : errno) + ")";
  return fault_.empty();
}

bool ReplacingFile::replace() {
  if (!finish()) return false;
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    fault_ = path_ + " cannot be replaced (" + reason(errno) + ")";
    return false;
  }
  replaced_ = true;
  return true;
}

std::string write_replacing(const std::string& path, const std::string& text) {
  ReplacingFile file(path, path + ".part");
  file.out() << text;
  // The result can be ignored, since fault() holds the reason for any failure.
  file.replace();
  return file.fault();
}
