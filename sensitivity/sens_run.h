// The parallel run of the sensitivity program and the collection of its results.
#pragma once

// Writes SENS_parallel_runfile.sh and varied_params.par.
void write_SENS_parallel_runfile();
// Runs one SENS process per varied parameter under mpirun.
void execute_SENS();
// Assembles RESULTS/Sensitivity.dat and files the rest in module_SENS.
void cleanup_SENS();
