// The command line's `--cpus N`: the number of CPU cores for this run, over
// the input file's CPUs line, so that a batch job can pass the cores it was
// given without editing the user's input.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct CountOption {
  std::optional<int> count;       // the count given; the last one when given twice
  std::vector<std::string> rest;  // every other argument, in its order
  std::string error;              // why the option cannot be used; empty when it can
};
using CpusOption = CountOption;

// Takes `--cpus N` and `--cpus=N` out of the arguments. N must be a whole
// number from 1 to the largest int; the option needs an input file to act on.
CpusOption take_cpus_option(const std::vector<std::string>& arguments);

// Takes `--states K` and `--states=K` out of the arguments (K in `count`): the
// start points of the search for every steady state of every condition, a
// whole number from 0 (no search) to 65536; it needs an input file too.
CountOption take_states_option(const std::vector<std::string>& arguments);

// Takes `--sample N` and `--sample=N` out of the arguments: the base points of a sampled design,
// a power of two from 8 to 2^30; it needs an input file too.
CountOption take_sample_option(const std::vector<std::string>& arguments);
