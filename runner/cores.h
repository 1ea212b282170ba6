// The cores this process may run on.
#pragma once

// The cores of the machine that this process is allowed to use (its affinity: a batch job's
// share, `taskset`), at least 1.
unsigned available_cores();

// The threads or processes for work the run spreads on this machine: its CPUs, no more than
// available_cores().
unsigned run_threads();
