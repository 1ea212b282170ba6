// The open files a launch needs. mpirun keeps a few descriptors per process it
// starts; past the limit it does not fail but waits for ever.
#pragma once

// Raises the soft limit of open files to the hard limit, then tells whether a
// launch of `processes` processes fits in it. When it does not, prints why on
// standard output; the launch must then not be started.
bool launch_can_start(int processes);

// The same without a word.
bool launch_fits(int processes);

// The open files a launch of `processes` processes may need (measured with
// OpenMPI: about three per process and some for mpirun itself, with margin).
long long open_files_needed(int processes);
