// The elementary effects of the grid: the statistics of the finite log-sensitivities of every
// node to every varied parameter in the sensitivity table.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct EffectStatistics {
  double mu_star, mu, sigma;  // mean of |S|, mean of S, population standard deviation; NaN for none
};

// effects[axis][node], the axes being the varied parameters of `columns` (parameter indexes,
// ascending) and the nodes `nodes` many.
using Effects = std::vector<std::vector<EffectStatistics>>;

// Reads the sensitivity table in one pass. Empty when it was read, otherwise why not: the
// file cannot be read, or a line is not a sensitivity line of a varied parameter.
std::string read_effects(const std::string& path, const std::vector<std::size_t>& columns,
                         std::size_t nodes, Effects* effects);
