// Compiling SSODE.cc and telling the user when the compiler complains.
#pragma once

#include <cstdint>
#include <string>

// The solver's compile: str_compile_GSL, or for a screen of fewer than
// kOptimisedSolverFromSetsPerProcess sets per solver process the same command with -Og for
// its -O2. The program writes the same bytes either way. The run waits for this compile
// before the solver starts; -Og takes 0.44 s where -O2 takes 0.61 s (the headers
// precompiled) and the solver runs 20 % slower, about 6 microseconds a set: below about
// 28,000 sets a process the lighter compile ends the solver sooner.
std::string solver_compile_command(bool optimised);
constexpr std::int64_t kOptimisedSolverFromSetsPerProcess = 20000;
// Whether this screen's solver is compiled with str_compile_GSL as it is.
bool solver_optimised();

// Runs solver_compile_command(solver_optimised()) with its error stream in compiler_complains and
// prints a warning when that file is not empty; otherwise removes it. A solver kept from an earlier
// run for the same `key_text` is copied instead.
void compile_and_check_SSODE(const std::string& key_text);
