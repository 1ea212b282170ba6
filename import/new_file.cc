#include "import/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

NewFileResult not_written(const std::string& path, int error) {
  return {NewFile::kNotWritten, path + " cannot be written (" + std::strerror(error) + ")"};
}

bool write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

NewFileResult write_new_file(const std::string& path, const std::string& text, bool replace) {
  struct stat there;
  if (!replace && ::lstat(path.c_str(), &there) == 0) return {NewFile::kExists, ""};
  std::vector<char> temporary(path.begin(), path.end());
  for (char c : std::string(".XXXXXX")) temporary.push_back(c);
  temporary.push_back('\0');
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return not_written(path, errno);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  bool written = ::fchmod(fd, 0666 & ~mask) == 0 && write_all(fd, text);
  int error = errno;
  if (::close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) {
    ::unlink(temporary.data());
    return not_written(path, error);
  }
  if (replace) {
    if (::rename(temporary.data(), path.c_str()) != 0) {
      error = errno;
      ::unlink(temporary.data());
      return not_written(path, error);
    }
    return {NewFile::kWritten, ""};
  }
  // A link is made only where no file is: a file made meanwhile is never replaced.
  if (::link(temporary.data(), path.c_str()) == 0) {
    ::unlink(temporary.data());
    return {NewFile::kWritten, ""};
  }
  error = errno;
  if (error != EEXIST) {
    // A file system without hard links: claim the name, then move the whole file onto it.
    const int claim = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    error = claim < 0 ? errno : 0;
    if (claim >= 0) {
      ::close(claim);
      if (::rename(temporary.data(), path.c_str()) == 0) return {NewFile::kWritten, ""};
      error = errno;
      ::unlink(path.c_str());
    }
  }
  ::unlink(temporary.data());
  if (error == EEXIST) return {NewFile::kExists, ""};
  return not_written(path, error);
}
