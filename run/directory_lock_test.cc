#include "run/directory_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "runner/shell.h"
#include "testing/child_process.h"
#include "testing/daemons.h"
#include "testing/helpers.h"

namespace {

// Tries the lock in a child process that ends the way Pelmarin does; "taken" or
// "refused «holder»".
std::string try_lock() {
  return run_in_child([] {
           const DirectoryLock lock = lock_working_directory();
           std::cout << (lock.taken ? "taken" : "refused " + std::to_string(lock.holder));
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

}  // namespace
