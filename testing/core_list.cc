/*
 * Lists the lowest-numbered cores in this process's affinity mask, joined by commas, or nothing
 * when the mask cannot be read.
 */
#include "testing/core_list.h"

#include <sched.h>

std::string allowed_core_list(unsigned count) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return "";
  std::string list;
  unsigned taken = 0;
  for (int core = 0; core < CPU_SETSIZE && taken < count; ++core)
    if (CPU_ISSET(core, &allowed)) {
      list += (taken++ == 0 ? "" : ",") + std::to_string(core);
    }
  return taken == count ? list : "";
}
