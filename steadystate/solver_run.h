// The parallel run of the steady-state solver and the collection of its results.
#pragma once

// Runs make_param_blocks.sh, then writes SSODE_parallel_runfile.sh.
void write_SSODE_parallel_runfile();
// Runs number_of_CPUs solver processes under mpirun.
void execute_SSODE();
// Assembles RESULTS/SteadyState.dat and files the rest in module_SSODE.
void cleanup_SSODE();
