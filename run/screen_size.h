// How large a screen is before it starts: the number of parameter sets the
// enumeration writes and the bytes that all modules write for them.
#pragma once

#include <cstddef>

struct ScreenSize {
  double sets = 1;   // the product of the numbers of values of the parameters
  double bytes = 0;  // what the run writes into the working directory, at most about
};

// From the tables and the fixed formats of every file of the run.
ScreenSize estimate_screen_size();

// The most sets the programs count without overflow: the enumeration's awk
// compares NR*CPU exactly (doubles, 2^53), and the solver indexes the numbers
// of its block with an unsigned int.
double most_countable_sets(int cpus, std::size_t parameters);
