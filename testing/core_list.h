// Cores for a run confined with `taskset`: taken among those this process may use, so that a
// test confined to a batch job's share or to `taskset` itself still finds them.
#pragma once

#include <string>

// The first `count` cores this process may run on, as `taskset -c` takes them ("3,7"); empty
// when it may use fewer.
std::string allowed_core_list(unsigned count);
