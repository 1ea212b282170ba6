// How the pipeline starts R for its analyses.
#pragma once

// The packages R attaches at start for the analyses' scripts, as a shell assignment: R's
// default list less methods and datasets, which no script uses and whose loading is half of
// R's start (0.25 s against 0.14 s). The plots are the same bytes. A script run by hand gets
// R's own defaults.
constexpr char kRPackagesSetting[] = "R_DEFAULT_PACKAGES=utils,grDevices,graphics,stats";
