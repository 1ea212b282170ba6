// The screening ranges an imported network starts with, so that its input file runs as it
// is: a first screen over the span where such networks do something, to be narrowed to what
// is known of the system.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "import/imported_network.h"

struct DefaultRange {
  double start, step, stop;
};

// Basal production beta and decay constant delta: a decade, 0.1 and 1.
constexpr DefaultRange kDefaultBasal{0.1, 10, 1};
constexpr DefaultRange kDefaultDecay{0.1, 10, 1};
// The scaling factor alpha: 1, every link's term at its own height (an inhibition then
// only lowers the production, an activation adds up to 1 to it).
constexpr DefaultRange kDefaultScaling{1, 2, 1};
// The Hill coefficient eta: 1, 2 and 4, from graded to switch-like.
constexpr DefaultRange kDefaultHill{1, 2, 4};
// A threshold scale is at most this: a node with more activating links is rare, and its
// range's numbers stay below 10^6, which the input file writes without an exponent.
constexpr double kLargestThresholdScale = 10000;

// Every node's scale: its largest production with beta at 1 and every activation full
// (1 + the number of links that activate it), over the decay constant 1.
std::vector<double> threshold_scales(const ImportedNetwork& network);
// The threshold gamma of a link from a node of scale s: s/10, s and 10·s.
DefaultRange threshold_range(double scale);

// "beta[0.1:10:1]": a parameter of a group in the input file.
std::string range_text(const std::string& name, const DefaultRange& range);

// How many conditions the grid of the default ranges holds: exact below 10^15, otherwise
// "about 2.3 x 10^41"; `log10` is its decimal logarithm.
struct GridSize {
  double log10;
  std::string text;
};
GridSize default_grid_size(const ImportedNetwork& network);

// The parameters the default ranges vary: the factors of a sampled screen (--sample N
// screens N·(factors + 2) conditions).
std::size_t default_factor_count(const ImportedNetwork& network);

// The sample the input file suggests when the grid is too large: 1024 base points.
constexpr std::size_t kSuggestedSample = 1024;
