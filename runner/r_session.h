// How the pipeline starts R for its analyses.
#pragma once

#include <string>

// How R is started for the analyses' scripts, as shell assignments. The packages it attaches:
// R's default list less methods and datasets, which no script uses and whose loading is half
// of R's start (0.25 s against 0.14 s). No compiling of functions to byte code on their first
// call: the scripts' functions run a few times each on whole vectors, and compiling them cost
// a tenth of a second a script. The heap grown in the smallest steps, so that garbage is
// collected before it is a table's size again: the PCA of 3 x 10^7 rows held 4.3 GB, not 5.7 GB.
// The plots are the same bytes; a script run by hand gets R's own defaults.
constexpr char kRStartSettings[] =
    "R_DEFAULT_PACKAGES=utils,grDevices,graphics,stats R_ENABLE_JIT=0 R_GC_MEM_GROW=0";

// The command run with a temporary directory of its own, `dir` (a path from the shell's
// directory without quotes or blanks), removed once it has ended, whatever it left there; its
// exit status is the command's. R removes its own (Rtmp…) through a shell line that a quote in
// TMPDIR breaks, and left it behind in the user's.
inline std::string with_own_temporary_directory(const std::string& dir,
                                                const std::string& command) {
  return "mkdir -p " + dir + "; TMPDIR=\"$PWD/" + dir + "\" " + command + "; status=$?; rm -rf " +
         dir + "; exit $status";
}
