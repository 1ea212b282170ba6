#include "run/directory_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

const char* const kLockFile = ".pelmarin.lock";

namespace {

int lock_fd = -1;

// The process id written in the lock file, or 0. A Pelmarin that was killed is named no
// more: the programs it started hold the lock, and their ids are not known.
long holder_named_in(int fd) {
  char text[32] = {};
  const ssize_t n = pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(text, &end, 10);
  if (pid <= 0 || end == text || (*end != '\n' && *end != '\0')) return 0;
  return (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) ? pid : 0;
}

// Whether the path still names the file behind the descriptor: a run that
// ends removes the file while it holds the lock, so a lock taken on a file
// opened just before that removal guards nothing.
bool path_names(int fd) {
  struct stat opened, named;
  return fstat(fd, &opened) == 0 && stat(kLockFile, &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

void write_own_pid(int fd) {
  const std::string text = std::to_string(static_cast<long>(getpid())) + "\n";
  if (ftruncate(fd, 0) != 0) return;
  if (pwrite(fd, text.data(), text.size(), 0) < 0) return;
}

// The lock file, created when missing; -1 with errno when it cannot be opened.
int open_lock_file() {
  const int fd = open(kLockFile, O_RDWR | O_CREAT, 0666);
  if (fd >= 0 || (errno != EACCES && errno != EPERM && errno != EROFS)) return fd;
  // flock takes an exclusive lock through a descriptor opened for reading too.
  return open(kLockFile, O_RDONLY);
}

std::string reason(const char* what, int error) {
  return std::string("cannot be ") + what + " (" + std::strerror(error) + ")";
}

}  // namespace

DirectoryLock lock_working_directory() {
  for (;;) {
    const int fd = open_lock_file();
    if (fd < 0) {
      const int error = errno;
      // No lock file, and the directory takes none: no run can be writing here.
      if (error == ENOENT && access(".", W_OK) != 0) return {true, 0, ""};
      return {false, 0, reason("opened", error)};
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      const long holder = holder_named_in(fd);
      close(fd);
      if (error == EWOULDBLOCK) return {false, holder, ""};
      return {false, 0, reason("locked", error)};
    }
    if (path_names(fd)) {
      write_own_pid(fd);
      lock_fd = fd;
      static const bool released_at_exit = std::atexit(release_working_directory) == 0;
      (void)released_at_exit;
      return {true, 0, ""};
    }
    close(fd);
  }
}

void release_working_directory() {
  if (lock_fd < 0) return;
  // Removed while still locked, so that a run waiting on this file sees it go.
  unlink(kLockFile);
  close(lock_fd);
  lock_fd = -1;
}
