// The console of a run as the tests compare it whole: what truly varies from one run to the
// next (the probe's time and count, the free disk, dates, the scratch directory) replaced by
// a placeholder, everything else kept byte for byte.
#pragma once

#include <string>

// "about 0.5 s (an estimate from 1296 sets" -> "about <time> (an estimate from <n> sets";
// "of the 79.2 GB free here" -> "of the <free> free here"; "2027-01-05 00:00" -> "<date>";
// `directory` (when not empty) -> "<dir>".
std::string normalised_console(const std::string& text, const std::string& directory = "");
