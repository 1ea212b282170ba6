#include "run/directory_lock.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "runner/shell.h"
#include "testing/child_process.h"
#include "testing/daemons.h"
#include "testing/helpers.h"
#include "testing/second_user.h"

namespace {

// What a try of the lock gives: "taken", "refused «holder»" or "unavailable: «fault»".
std::string outcome(const DirectoryLock& lock) {
  if (lock.taken) return "taken";
  if (!lock.fault.empty()) return "unavailable: " + lock.fault;
  return "refused " + std::to_string(lock.holder);
}

// Tries the lock in a child process that ends the way Pelmarin does, as this user or, with
// `user`, as that one.
std::string try_lock(const SecondUser* user = nullptr) {
  return run_in_child([user] {
           if (user != nullptr &&
               (setgroups(0, nullptr) != 0 || setgid(user->group) != 0 || setuid(user->uid) != 0))
             std::exit(1);
           std::cout << outcome(lock_working_directory());
           std::cout.flush();
           std::exit(0);
         })
      .out;
}

int wait_for(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST(DirectoryLock, ASecondRunIsRefusedAndToldTheHolderUntilTheHolderEnds) {
  ScratchDir dir;
  int release[2];
  ASSERT_EQ(pipe(release), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    close(release[1]);
    if (!lock_working_directory().taken) _exit(1);
    char byte;
    if (read(release[0], &byte, 1) < 0) _exit(2);
    std::exit(0);
  }
  close(release[0]);
  const std::string named = std::to_string(holder) + "\n";
  ASSERT_TRUE(wait_until([&] { return read_file(kLockFile) == named; }, 30));
  EXPECT_EQ(try_lock(), "refused " + std::to_string(holder));

  close(release[1]);
  EXPECT_EQ(wait_for(holder), 0);
  EXPECT_FALSE(file_exists(kLockFile));
  EXPECT_EQ(try_lock(), "taken");
  EXPECT_FALSE(file_exists(kLockFile));
}

// Killed, the run removes nothing; a program it started holds the lock until it ends, and the
// dead run is not named. Then the stale file is taken and removed.
TEST(DirectoryLock, TheProgramsOfAKilledRunKeepTheDirectory) {
  ScratchDir dir;
  const pid_t killed = fork();
  if (killed == 0) {
    if (!lock_working_directory().taken) _exit(1);
    run_command("sleep 600 > /dev/null 2>&1 & echo $! > program");
    kill(getpid(), SIGKILL);
    _exit(3);
  }
  const int status = wait_for(killed);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  const pid_t program = static_cast<pid_t>(std::stol("0" + read_file("program")));
  ASSERT_GT(program, 0);
  EXPECT_TRUE(file_exists(kLockFile));
  EXPECT_EQ(try_lock(), "refused 0");
  kill(program, SIGKILL);
  EXPECT_TRUE(wait_until([] { return try_lock() == "taken"; }, 60));
  EXPECT_FALSE(file_exists(kLockFile));
}

// Runs that take and give up the lock as fast as they can: whoever holds it is alone, also
// when the file is removed between another's open and its lock.
TEST(DirectoryLock, NeverTwoHoldersAtOnce) {
  ScratchDir dir;
  const int kRuns = 6, kTurns = 100, kAttempts = 1000000;
  std::vector<pid_t> runs;
  for (int r = 0; r < kRuns; ++r) {
    const pid_t pid = fork();
    if (pid == 0) {
      int taken = 0;
      for (int attempt = 0; attempt < kAttempts && taken < kTurns; ++attempt) {
        if (!lock_working_directory().taken) continue;
        ++taken;
        const int alone = open("holder", O_CREAT | O_EXCL | O_WRONLY, 0644);
        if (alone < 0) _exit(10);
        close(alone);
        unlink("holder");
        release_working_directory();
      }
      _exit(taken == kTurns ? 0 : 11);
    }
    runs.push_back(pid);
  }
  for (pid_t pid : runs) {
    const int status = wait_for(pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: two holders at once; 11: too few turns";
  }
  EXPECT_FALSE(file_exists(kLockFile));
}

// A directory shared by a group (setgid, umask 002): the lock file is made for the group, a
// second user is refused while the first holds it and takes it after, also through a file left
// that only its owner may write; a file that user may not even read is a refusal with why.
TEST(DirectoryLock, ASecondUserOfASharedDirectory) {
  const SecondUser peer = second_user();
  if (peer.name.empty()) GTEST_SKIP() << "a second user needs root (useradd, setuid)";
  ScratchDir dir;
  ASSERT_EQ(chown(".", 0, peer.group), 0);
  ASSERT_EQ(chmod(".", 02775), 0);
  const mode_t umask_before = umask(002);
  int release[2];
  ASSERT_EQ(pipe(release), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    close(release[1]);
    if (!lock_working_directory().taken) _exit(1);
    char byte;
    if (read(release[0], &byte, 1) < 0) _exit(2);
    std::exit(0);
  }
  close(release[0]);
  umask(umask_before);
  ASSERT_TRUE(wait_until([&] { return file_exists(kLockFile); }, 30));
  struct stat lock {};
  ASSERT_EQ(stat(kLockFile, &lock), 0);
  EXPECT_EQ(lock.st_mode & 07777, 0664u);
  EXPECT_EQ(try_lock(&peer), "refused " + std::to_string(holder));
  close(release[1]);
  EXPECT_EQ(wait_for(holder), 0);
  EXPECT_EQ(try_lock(&peer), "taken");

  // A killed run's file, writable by its owner only, held or not; then one nobody else may read.
  write_file(kLockFile, "");
  ASSERT_EQ(chmod(kLockFile, 0644), 0);
  int locked[2];
  ASSERT_EQ(pipe(locked), 0);
  const pid_t program = fork();
  if (program == 0) {
    close(locked[0]);
    alarm(120);  // never outlives a test that stopped before its kill
    const int fd = open(kLockFile, O_RDONLY);
    if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
    if (write(locked[1], "x", 1) != 1) _exit(2);
    pause();
    _exit(0);
  }
  close(locked[1]);
  char byte = 0;
  const bool holds = read(locked[0], &byte, 1) == 1;
  close(locked[0]);
  if (holds) {
    EXPECT_EQ(try_lock(&peer), "refused 0");
  }
  kill(program, SIGKILL);
  wait_for(program);
  ASSERT_TRUE(holds) << "the program did not lock the file";
  EXPECT_EQ(try_lock(&peer), "taken");
  write_file(kLockFile, "");
  ASSERT_EQ(chmod(kLockFile, 0600), 0);
  EXPECT_EQ(try_lock(&peer), "unavailable: cannot be opened (Permission denied)");
  EXPECT_TRUE(file_exists(kLockFile));
}

}  // namespace
