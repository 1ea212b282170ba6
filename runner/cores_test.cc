#include "runner/cores.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "testing/helpers.h"

namespace {

// The count follows the process's affinity, as nproc does, not the machine's cores: a child
// pinned to one core counts one.
TEST(AvailableCores, FollowTheAffinity) {
  const RunResult nproc = run_program("nproc");
  ASSERT_EQ(nproc.status, 0);
  EXPECT_EQ(available_cores(), static_cast<unsigned>(std::stoul(nproc.out)));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) _exit(100);
    _exit(static_cast<int>(available_cores()));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
