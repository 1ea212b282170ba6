// The parallel run of the sensitivity program and the collection of its results.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The table SENS writes for the varied parameter of this column index.
std::string results_of(std::size_t index);

// Writes SENS_parallel_runfile.sh and varied_params.par.
void write_SENS_parallel_runfile();
// The same for the varied parameters of these column indexes only: a resumed run keeps the
// tables the stopped run finished.
void write_SENS_runfile_for(const std::vector<std::size_t>& indexes);
// Runs SENS once per varied parameter under mpirun, at most number_of_CPUs at a time.
void execute_SENS();
// Prints the module's heading, as execute_SENS does.
void announce_SENS();
// Assembles RESULTS/Sensitivity.dat and files the rest in module_SENS.
void cleanup_SENS();

// Everything the module leaves in the working directory until its cleanup files it, for a run
// whose varied parameters have these column indexes.
std::vector<std::string> sensitivity_working_files(const std::vector<std::size_t>& indexes);
// Prints "  -> done" when the module's products are complete, otherwise what is missing.
// Returns whether the module is complete.
bool report_SENS();
