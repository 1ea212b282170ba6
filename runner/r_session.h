// How the pipeline starts R for its analyses.
#pragma once

// How R is started for the analyses' scripts, as shell assignments. The packages it attaches:
// R's default list less methods and datasets, which no script uses and whose loading is half
// of R's start (0.25 s against 0.14 s). No compiling of functions to byte code on their first
// call: the scripts' functions run a few times each on whole vectors, and compiling them cost
// a tenth of a second a script. The plots are the same bytes; a script run by hand gets R's
// own defaults.
constexpr char kRStartSettings[] =
    "R_DEFAULT_PACKAGES=utils,grDevices,graphics,stats R_ENABLE_JIT=0";
