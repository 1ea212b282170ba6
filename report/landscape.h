// Where in the parameter space things happen, counted from the tables of RESULTS in one pass:
// the share of conditions with several stable states, oscillating or without a steady state
// over the levels of two varied parameters; each node's steady state against the levels of its
// most influential parameter; the periods of the oscillating conditions.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct LevelAxis {
  std::string name;            // the varied parameter
  std::vector<double> values;  // its screened values, ascending
  // A sampled factor's values are the centres of log-spaced bins of its range, each level the
  // conditions inside its bin.
  bool binned = false;
};

// A map over the levels of one or two varied parameters; cell = x level + y level · x levels.
struct StateMap {
  std::vector<LevelAxis> axes;  // x, then y; none when nothing is varied
  std::string chosen_by;        // why these: the pair's S2, or that they are the first two
  std::vector<long long> conditions, several_states, oscillating, without;
  bool states_known = false;  // the search for every stable state answered for some row
};

// A node's steady state against the levels of one parameter, over the other parameters: of
// each level the conditions with a steady state and their median, minimum and maximum (NaN at
// a level without any).
struct Response {
  std::string node;
  LevelAxis axis;
  std::string chosen_by;  // its total index ST, or that it is the first varied parameter
  std::vector<long long> conditions;
  std::vector<double> median, low, high;
};

struct Landscape {
  bool found = false;  // RESULTS/SteadyState.dat was read
  StateMap map;
  std::vector<Response> responses;   // one per node, for a screen with a varied parameter
  std::vector<double> periods;       // the measured periods, ascending
  long long unmeasured_periods = 0;  // oscillating rows whose period is NaN
  int r_status = 0;                  // how R ended drawing the plots, once it was waited for
};

// The median of the values (the mean of the middle two of an even count); reorders them.
double median_of(std::vector<double>& values);

Landscape read_landscape();
