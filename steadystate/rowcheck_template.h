// The fixed text of SSCHECK.cc, the program that checks every row of the
// steady-state table against the network's equations and solves the sets of
// the failed rows again.
#pragma once

#include <string>

// The program with its placeholders for the template expander: whole lines
// @declarations@, @assignments@ and @links@; inside lines @betas@, @deltas@,
// @N@ and @P@.
std::string sscheck_program_template();
