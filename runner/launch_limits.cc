/*
 * Estimates the descriptors a launch needs and compares them with the process's limit, which
 * launch_fits first raises for good, so programs started later inherit it. launch_can_start adds
 * only the message.
 */
#include "runner/launch_limits.h"

#include <sys/resource.h>

#include <iostream>
#include <string>

long long open_files_needed(int processes) { return 4LL * processes + 32; }

bool launch_fits(int processes) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return true;  // nothing known: let mpirun try
  if (limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    // The limit is read again because setrlimit may fail: the comparison must use what is in
    // force.
    getrlimit(RLIMIT_NOFILE, &limit);
  }
  return limit.rlim_cur == RLIM_INFINITY ||
         static_cast<long long>(limit.rlim_cur) >= open_files_needed(processes);
}

bool launch_can_start(int processes) {
  if (launch_fits(processes)) return true;
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  const long long needed = open_files_needed(processes);
  std::cout << "  the launch of " << processes << " processes needs about " << needed
            << " open files, but this account may open " << limit.rlim_cur
            << " (ulimit -Hn): not started; lower CPUs or raise the limit" << std::endl;
  return false;
}
