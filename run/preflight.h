// What must hold before a screen starts: the programs of the modules run, the
// working directory takes files, and the screen fits on its file system and in
// the counters of the programs. Judged after the answer E, before anything
// is written or started; the programs are probed while the question waits.
#pragma once

#include <string>

#include "network/refusal.h"

// Each gives nothing when the screen may start, else what stops it.

// The programs (g++ with GSL, mpirun, awk, sort, R) and the working directory.
Refused check_programs_and_directory();
// Starts the probes of the programs now, for a run that asks its question first: they run
// while the question waits for its answer, and check_programs_and_directory judges them after
// it. They write nothing in the working directory. drop_program_checks waits for them, for a
// run that ends at the question.
void start_program_checks();
void drop_program_checks();

// The set count against the counters, the estimated output against the free space; a
// refusal says what to do instead.
Refused check_screen_fits();

// "Disk space it takes: about 12 MB of the 20480 MB free here" for `bytes` written, the
// run before's files counted as free; empty when the file system cannot be asked.
std::string disk_line(double bytes);
