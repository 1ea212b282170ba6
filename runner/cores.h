// The cores this process may run on.
#pragma once

#include <string>

// The cores of the machine that this process is allowed to use (its affinity: a batch job's
// share, `taskset`), at least 1.
unsigned available_cores();

// The threads or processes for work the run spreads on this machine: its CPUs, no more than
// available_cores().
unsigned run_threads();

// The first `count` cores this process may use, as `taskset -c` takes them ("3,7"), for a
// program confined to some of them (a test's or a benchmark's two-core run); empty when it may
// use fewer.
std::string allowed_core_list(unsigned count);
