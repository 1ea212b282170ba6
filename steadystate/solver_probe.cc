/*
 * Times the integration of randomly drawn parameter sets to give a mean cost per set and the share
 * that blow up. Each pass of the loop in probe_solver draws a set from the network's tables, runs
 * it through classical fourth-order Runge-Kutta and then reads the clock. The tables must be
 * filled before the call; without nodes the result keeps its zero defaults. One generator is
 * passed by reference through every draw, so the order of the draws decides which sets come up.
 */
#include "steadystate/solver_probe.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "network/columns.h"
#include "network/tables.h"

namespace {

// The solver's fixed step, horizon and steady-state rule.
constexpr double kStep = 1;
constexpr double kHorizon = 5000;
constexpr int kUnchangedSteps = 100;

struct ProbeLink {
  std::size_t source, target;
  bool activation;
  double alpha, gamma, eta;
};

struct ProbeSet {
  std::vector<double> beta, delta;
  std::vector<ProbeLink> links;
};

// One level of a range, drawn among those the screen takes; a constant's one value.
double draw_level(const std::vector<double>& range, std::mt19937_64& random) {
  if (!is_varied(range)) return range[0];
  const double levels = screened_value_count(range);
  const double j = std::floor(std::uniform_real_distribution<double>(0, levels)(random));
  // Rounding can make the draw equal to levels itself, so fmin holds the exponent at the last
  // level. With range[0] = 0.1, range[1] = 10 and 3 levels, the value is 0.1, 1 or 10.
  return range[0] * std::pow(range[1], std::fmin(j, levels - 1));
}

ProbeSet draw_set(std::mt19937_64& random) {
  ProbeSet set;
  for (std::size_t i = 0; i < NODE_NAME.size(); ++i) {
    set.beta.push_back(draw_level(v3_NODES_PARAMS[i][0], random));
    set.delta.push_back(draw_level(v3_NODES_PARAMS[i][1], random));
  }
  for (std::size_t l = 0; l < LINK_ENDS.size(); ++l)
    set.links.push_back({static_cast<std::size_t>(map_NODE_ID[LINK_ENDS[l].source]),
                         static_cast<std::size_t>(map_NODE_ID[LINK_ENDS[l].target]),
                         LINK_ENDS[l].activation, draw_level(v3_LINKS_PARAMS[l][0], random),
                         draw_level(v3_LINKS_PARAMS[l][1], random),
                         draw_level(v3_LINKS_PARAMS[l][2], random)});
  return set;
}

// dX/dt = -delta X + (beta + sum of activations) * product of inhibitions.
void rates(const ProbeSet& set, const std::vector<double>& y, std::vector<double>& out,
           std::vector<double>& sum, std::vector<double>& product) {
  sum = set.beta;
  product.assign(y.size(), 1);
  // Where s equals g, a link contributes half its alpha, as a term of the sum or a factor of the
  // product.
  for (const ProbeLink& l : set.links) {
    const double s = std::pow(y[l.source], l.eta), g = std::pow(l.gamma, l.eta);
    if (l.activation)
      sum[l.target] += l.alpha * s / (s + g);
    else
      product[l.target] *= l.alpha * g / (s + g);
  }
  for (std::size_t k = 0; k < y.size(); ++k) out[k] = -set.delta[k] * y[k] + sum[k] * product[k];
}

// Whether the set blows up.
bool integrate(const ProbeSet& set) {
  const std::size_t n = set.beta.size();
  std::vector<double> y(n, 0), old(n), k1(n), k2(n), k3(n), k4(n), mid(n), sum, product;
  int unchanged = 0;
  // The count needs no reset: the rates do not depend on t, so a state that comes back bit for bit
  // repeats from then on. The loop ends after 101 such steps or 5000 steps in all.
  for (double t = 0; t < kHorizon && unchanged <= kUnchangedSteps; t += kStep) {
    for (double& v : y) {
      // A negative activity under a fractional eta would give nan in pow.
      if (v < 0) v = 0;
      if (!std::isfinite(v)) return true;
    }
    old = y;
    rates(set, y, k1, sum, product);
    for (std::size_t k = 0; k < n; ++k) mid[k] = y[k] + kStep / 2 * k1[k];
    rates(set, mid, k2, sum, product);
    for (std::size_t k = 0; k < n; ++k) mid[k] = y[k] + kStep / 2 * k2[k];
    rates(set, mid, k3, sum, product);
    for (std::size_t k = 0; k < n; ++k) mid[k] = y[k] + kStep * k3[k];
    rates(set, mid, k4, sum, product);
    for (std::size_t k = 0; k < n; ++k) y[k] += kStep / 6 * (k1[k] + 2 * k2[k] + 2 * k3[k] + k4[k]);
    if (std::memcmp(old.data(), y.data(), n * sizeof(double)) == 0) ++unchanged;
  }
  return false;
}

}  // namespace

SolverProbe probe_solver(double budget_seconds) {
  SolverProbe probe;
  if (NODE_NAME.empty()) return probe;
  // The fixed seed repeats the same sequence of sets; the clock only decides how many are reached.
  std::mt19937_64 random(20270105);
  const auto begin = std::chrono::steady_clock::now();
  double seconds = 0, diverged = 0;
  do {
    diverged += integrate(draw_set(random)) ? 1 : 0;
    ++probe.sets;
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  } while (seconds < budget_seconds);
  probe.seconds_per_set = seconds / static_cast<double>(probe.sets);
  probe.diverged = diverged / static_cast<double>(probe.sets);
  return probe;
}
