// A second, real user for the tests of a directory shared by a group: the user
// `pelmarin-peer` in the group `pelmarin-share`, added once (as root, with
// groupadd and useradd) and kept for later runs.
#pragma once

#include <sys/types.h>

#include <string>

struct SecondUser {
  std::string name;  // empty when the user cannot be had: not root, or useradd failed
  uid_t uid = 0;
  gid_t group = 0;  // the shared group, the user's own group too
};

// The user, added when missing. Needs root; otherwise `name` is empty.
SecondUser second_user();

// The wrapper that runs a command line's program as that user in the shared group.
std::string as_second_user(const SecondUser& user);
