// What must hold before a screen starts: the programs of the modules run, the
// working directory takes files, and the screen fits on its file system and in
// the counters of the programs. Checked after the answer E, before anything
// is written or started.
#pragma once

#include <string>
#include <vector>

struct PreflightRefusal {
  int status = 0;                  // 0: the screen may start
  std::vector<std::string> lines;  // what stops it, for the console
};

// The programs (g++ with GSL, mpirun, awk, sort, R) and the working directory.
PreflightRefusal check_programs_and_directory();

// The set count against the counters, the estimated output against the free space.
PreflightRefusal check_screen_fits();
