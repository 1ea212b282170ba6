// The fixed text of STATES.cc's main program: the search for every stable
// steady state of every condition and the limit cycles of the oscillating
// ones. It follows the equations part of SSCHECK.cc.
#pragma once

#include <string>

// The main program; it has no placeholders of its own.
std::string states_main_template();
