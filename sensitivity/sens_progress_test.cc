#include "sensitivity/sens_progress.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/helpers.h"

namespace {

TEST(ProgressText, Processes) {
  EXPECT_EQ(format_process_progress(2, 5), "  2 / 5 sensitivity processes finished");
}

TEST(Progress, NothingWhenStandardErrorIsNoTerminal) {
  if (isatty(STDERR_FILENO)) GTEST_SKIP() << "standard error is a terminal here";
  EXPECT_FALSE(sensitivity_progress({"3"}));
}

// Ends the process when the test ends, whatever failed before.
struct KillOnExit {
  pid_t pid;
  ~KillOnExit() {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
};

TEST(Progress, FindsARunningSensitivityProcessOfThisDirectory) {
  ScratchDir dir;
  // A process whose command line reads as a sensitivity run for index 7 on 3 threads.
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execlp("bash", "bash", "-c", "exec -a ./SENS yes varied_params.par RESULTS/SteadyState.dat 7 3",
           nullptr);
    _exit(127);
  }
  {
    KillOnExit guard{pid};
    bool seen = false;
    for (int i = 0; i < 100 && !seen; ++i) {
      seen = sensitivity_process_running("7");
      if (!seen) usleep(20000);
    }
    EXPECT_TRUE(seen);
    EXPECT_FALSE(sensitivity_process_running("17"));
    EXPECT_FALSE(sensitivity_process_running("1"));
    EXPECT_FALSE(sensitivity_process_running("3"));
  }
  EXPECT_FALSE(sensitivity_process_running("7"));
}

}  // namespace
