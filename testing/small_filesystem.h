// A small file system of its own for the tests of a full disk: a tmpfs
// mounted in a directory and made the working directory.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>

class SmallFileSystem {
 public:
  // Mounts a tmpfs of `size` (mount's notation, "8m") on `mount_point`
  // (created) and changes into it. Needs root; see mounted() and error().
  SmallFileSystem(const std::string& mount_point, const std::string& size);
  // Goes back to the directory it was made in and unmounts.
  ~SmallFileSystem();
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }
  // Fills the file system with a file named "filler" until `bytes` are left
  // free (in whole pages; 0 is full). Returns the bytes left free.
  std::uint64_t leave_free(std::uint64_t bytes);
  static std::uint64_t free_bytes();

 private:
  std::string mount_point_, previous_, error_;
  bool mounted_ = false;
};

// Ends the test when `fs` (a SmallFileSystem) could not be mounted: a skip with the reason for
// a user who may not mount, a failure for root, whose refused mount is a fault of the machine's
// set-up that would otherwise hide the test. For a test body (it returns from the function).
#define REQUIRE_MOUNTED(fs)                                                                    \
  do {                                                                                         \
    if (!(fs).mounted()) {                                                                     \
      if (geteuid() == 0) FAIL() << "as root, a tmpfs could not be mounted: " << (fs).error(); \
      GTEST_SKIP() << "a tmpfs cannot be mounted by this user (root can): " << (fs).error();   \
    }                                                                                          \
  } while (false)
