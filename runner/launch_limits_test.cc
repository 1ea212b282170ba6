// The open-file limit of the launches: raised to the hard limit, and a launch
// that would not fit in it is refused with the numbers instead of hanging.
#include "runner/launch_limits.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <iostream>

#include "testing/child_process.h"

namespace {

TEST(LaunchLimits, RaisesTheSoftLimitAndRefusesWhatStillDoesNotFit) {
  const ChildResult child = run_in_child([] {
    const rlimit low{64, 300};
    if (setrlimit(RLIMIT_NOFILE, &low) != 0) _exit(90);
    if (!launch_can_start(10)) _exit(91);
    rlimit now{};
    getrlimit(RLIMIT_NOFILE, &now);
    if (now.rlim_cur != 300) _exit(92);
    std::cout << "fits" << std::endl;
    if (launch_can_start(100)) _exit(93);
  });
  EXPECT_EQ(child.status, 0);
  EXPECT_EQ(child.out,
            "fits\n"
            "  the launch of 100 processes needs about 432 open files, but this account may open "
            "300 (ulimit -Hn): not started; lower CPUs or raise the limit\n");
}

}  // namespace
