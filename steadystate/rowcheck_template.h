// The fixed text of SSCHECK.cc, the program that checks every row of the
// steady-state table against the network's equations and solves the sets of
// the failed rows again.
#pragma once

#include <string>

// The program with its placeholders for the template expander: whole lines
// @declarations@, @assignments@ and @links@; inside lines @betas@, @deltas@,
// @N@ and @P@; @basin_check@ ("true" or "false") in its main program.
std::string sscheck_program_template();

// The part of SSCHECK.cc before its main program, with the same
// placeholders but @basin_check@: the network's equations and the steppers,
// for the programs that integrate them. It leaves namespace sscheck open.
std::string steady_state_equations_template();
