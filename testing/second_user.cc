/*
 * Finds or creates a fixed system account and builds the command prefix that switches to it. The
 * group comes first because useradd names it as the account's primary group.
 */
#include "testing/second_user.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace {

const char* const kUser = "pelmarin-peer";
const char* const kGroup = "pelmarin-share";

}  // namespace

SecondUser second_user() {
  if (geteuid() != 0) return {};
  // The second lookup after a failed groupadd accepts a group that another process added in
  // between; the user below is handled alike.
  if (getgrnam(kGroup) == nullptr &&
      std::system((std::string("groupadd ") + kGroup + " >/dev/null 2>&1").c_str()) != 0 &&
      getgrnam(kGroup) == nullptr)
    return {};
  if (getpwnam(kUser) == nullptr &&
      std::system((std::string("useradd --no-create-home --gid ") + kGroup +
                   " --shell /usr/sbin/nologin " + kUser + " >/dev/null 2>&1")
                      .c_str()) != 0 &&
      getpwnam(kUser) == nullptr)
    return {};
  const passwd* entry = getpwnam(kUser);
  const group* shared = getgrnam(kGroup);
  if (entry == nullptr || shared == nullptr) return {};
  return {kUser, entry->pw_uid, shared->gr_gid};
}

// Clearing the supplementary groups keeps root's own memberships from granting extra access.
std::string as_second_user(const SecondUser& user) {
  return "setpriv --reuid=" + std::to_string(user.uid) + " --regid=" + std::to_string(user.group) +
         " --clear-groups";
}
