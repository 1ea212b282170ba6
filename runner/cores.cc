/*
 * Reads the affinity mask afresh on each call, so the counts and the list follow a later change.
 */
#include "runner/cores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

#include "network/tables.h"

unsigned available_cores() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&allowed)));
  // hardware_concurrency() may return 0 when the count is unknown.
  return std::max(1u, std::thread::hardware_concurrency());
}

unsigned run_threads() {
  // Raised to 1 before the cast, which would turn -1 into a huge unsigned.
  return std::min(available_cores(), static_cast<unsigned>(std::max(1, number_of_CPUs)));
}

std::string allowed_core_list(unsigned count) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (count == 0 || sched_getaffinity(0, sizeof allowed, &allowed) != 0) return "";
  std::string list;
  unsigned taken = 0;
  for (int core = 0; core < CPU_SETSIZE && taken < count; ++core)
    if (CPU_ISSET(core, &allowed)) list += (taken++ == 0 ? "" : ",") + std::to_string(core);
  // With cores 3 and 7 allowed, count 2 gives "3,7"; count 3 ends with taken at 2, so "".
  return taken == count ? list : "";
}
