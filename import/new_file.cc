#include "import/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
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

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A file without a name until it is whole, given its name only where none is: a killed
// import leaves nothing. Empty when the file system has no such files (then the caller
// writes a named temporary file).
std::optional<NewFileResult> write_unnamed_then_link(const std::string& path,
                                                     const std::string& text) {
#ifdef O_TMPFILE
  const int fd = ::open(directory_of(path).c_str(), O_TMPFILE | O_WRONLY, 0666);
  if (fd < 0) {
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return std::nullopt;
    return not_written(path, errno);
  }
  bool written = write_all(fd, text);
  int error = errno;
  const std::string name = "/proc/self/fd/" + std::to_string(fd);
  if (written && ::linkat(AT_FDCWD, name.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    error = errno;
    if (error == ENOENT && ::access("/proc/self/fd", F_OK) != 0) {
      ::close(fd);
      return std::nullopt;  // no /proc to name the file by
    }
    written = false;
  }
  if (::close(fd) != 0 && written) {
    // The file has its name already: a failed close means a failed write.
    error = errno;
    ::unlink(path.c_str());
    written = false;
  }
  if (written) return NewFileResult{NewFile::kWritten, ""};
  if (error == EEXIST) return NewFileResult{NewFile::kExists, ""};
  return not_written(path, error);
#else
  (void)path;
  (void)text;
  return std::nullopt;
#endif
}

}  // namespace

NewFileResult write_new_file(const std::string& path, const std::string& text, bool replace) {
  struct stat there;
  if (!replace && ::lstat(path.c_str(), &there) == 0) return {NewFile::kExists, ""};
  if (!replace)
    if (const std::optional<NewFileResult> result = write_unnamed_then_link(path, text))
      return *result;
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
