// The parallel run of the sensitivity program and the collection of its results.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Writes SENS_parallel_runfile.sh and varied_params.par, and starts RESULTS/Sensitivity.dat
// empty.
void write_SENS_parallel_runfile();
// The same for the varied parameters of these column indexes only, without emptying the table:
// a resumed run keeps the tables the stopped run finished and appends the others.
void write_SENS_runfile_for(const std::vector<std::size_t>& indexes);
// Runs SENS under mpirun in one process on number_of_CPUs threads: it appends the table of every
// varied parameter to RESULTS/Sensitivity.dat, one after the other in ascending index, so that
// each table's bytes are written once.
void execute_SENS();
// Prints the module's heading, as execute_SENS does.
void announce_SENS();
// Files the module's programs, scripts and record in module_SENS.
void cleanup_SENS();

// Everything the module leaves in the working directory until its cleanup files it, for a run
// whose varied parameters have these column indexes.
std::vector<std::string> sensitivity_working_files(const std::vector<std::size_t>& indexes);
// Prints "  -> done" when the module's products are complete, otherwise what is missing.
// Returns whether the module is complete.
bool report_SENS();
