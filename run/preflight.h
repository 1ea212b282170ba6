// What must hold before a screen starts: the programs of the modules run, the
// working directory takes files, and the screen fits on its file system and in
// the counters of the programs. Checked after the answer E, before anything
// is written or started.
#pragma once

#include "network/refusal.h"

// Each gives nothing when the screen may start, else what stops it.

// The programs (g++ with GSL, mpirun, awk, sort, R) and the working directory.
Refused check_programs_and_directory();

// The set count against the counters, the estimated output against the free space.
Refused check_screen_fits();
