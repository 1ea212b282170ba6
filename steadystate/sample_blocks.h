// The enumeration of a sampled design: its conditions written straight into the blocks of the
// solver's processes, and the design table that traces every line of the steady-state table
// to its base point and matrix.
#pragma once

#include <string>

// Where the design table waits until the steady-state module's cleanup files it into RESULTS.
extern const char* const kSampleDesignFile;

// Writes ParameterBlock_CPU1 … (one thread per enumerating process, whole blocks each, the
// lines as the grid's enumeration writes them); first removes this run's old blocks and
// uncomplete_runs.par, as the grid's script does.
void write_sample_blocks();

// Writes SampleDesign.dat alone: "row\tpoint\tmatrix\t«factor names»", then per line of
// RESULTS/SteadyState.dat, in its order, the line's number, its base point, its matrix and its
// factor values with 17 significant digits.
void write_sample_design();

// Writes SampleDesign.dat in a thread of its own, while the solver runs; the wait is for the
// cleanup that files it. Waiting when none was started writes it first.
void start_sample_design();
void finish_sample_design();
