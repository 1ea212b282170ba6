// The fixed main program of SSODE.cc: it reads a file of parameter sets,
// integrates the network from the all-zero state for each set until the state
// stops changing, and lists the sets that do not settle in uncomplete_runs.par.
#pragma once

#include <string>

// The main program, with `assignment_lines` (the globals assigned from the
// current set, each line ended by "\n") in their place after the set's start.
std::string ssode_main_program(const std::string& assignment_lines);

// The lines every solver program shares before its equations (the headers and the simulation
// parameters) and after them (the fixed-step stepper, which calls func), each ended by "\n".
std::string ssode_headers();
std::string ssode_stepper();
