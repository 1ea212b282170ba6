/*
 * Mounts a size-limited tmpfs, works inside it and takes it down again. Free space is measured in
 * the current directory, so the figures hold for the mount only while the process stays there.
 */
#include "testing/small_filesystem.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

SmallFileSystem::SmallFileSystem(const std::string& mount_point, const std::string& size)
    : mount_point_(mount_point) {
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) {
    error_ = std::strerror(errno);
    return;
  }
  previous_ = cwd;
  if (mkdir(mount_point.c_str(), 0755) != 0 ||
      mount("tmpfs", mount_point.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) {
    error_ = "mount -t tmpfs on " + mount_point + ": " + std::strerror(errno);
    return;
  }
  mounted_ = true;
  if (chdir(mount_point.c_str()) != 0) error_ = std::strerror(errno);
}

SmallFileSystem::~SmallFileSystem() {
  // Leaving first lets a relative mount point resolve again. The lazy unmount then succeeds even
  // if files there are still open.
  if (!previous_.empty() && chdir(previous_.c_str()) != 0) return;
  if (mounted_) umount2(mount_point_.c_str(), MNT_DETACH);
}

std::uint64_t SmallFileSystem::free_bytes() {
  struct statvfs info;
  if (statvfs(".", &info) != 0) return 0;
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

std::uint64_t SmallFileSystem::leave_free(std::uint64_t bytes) {
  // Appending lets a later call with a smaller target continue the same file.
  const int fd = open("filler", O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return free_bytes();
  // With 12,288 bytes free and 10,000 asked for, one more page is written and 8,192 remain.
  const std::vector<char> page(4096, 'x');
  // Page by page, so that the last write fails at the full disk and none is cut.
  while (free_bytes() > bytes)
    if (write(fd, page.data(), page.size()) <= 0) break;
  close(fd);
  return free_bytes();
}
