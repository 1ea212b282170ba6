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

// The list names cores the process may use, the first ones of its affinity: taskset accepts it,
// and a child confined to it counts as many cores; asking for more than there are gives none.
TEST(AvailableCores, ListOfTheFirstAllowedCores) {
  const unsigned all = available_cores();
  EXPECT_EQ(allowed_core_list(all + 1), "");
  EXPECT_EQ(allowed_core_list(0), "");
  const std::string one = allowed_core_list(1);
  ASSERT_FALSE(one.empty());
  if (all < 2) GTEST_SKIP() << "a list of two cores needs two; this process may use one";
  const std::string two = allowed_core_list(2);
  ASSERT_EQ(two.rfind(one + ",", 0), 0u) << two;
  const RunResult confined = run_program("taskset -c " + two + " nproc");
  ASSERT_EQ(confined.status, 0) << confined.err;
  EXPECT_EQ(confined.out, "2\n");
  // The cores named are among those this process may use.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  for (const std::string& core : {two.substr(0, two.find(',')), two.substr(two.find(',') + 1)})
    EXPECT_TRUE(CPU_ISSET(std::stoi(core), &allowed)) << core;
}

}  // namespace
