// An independent reference for steady states in the tests: the network's
// equations written out from a list of Hill terms, a trapezoidal-rule
// integration from the all-zero state and Newton's method.
#pragma once

#include <string>
#include <vector>

// A network by the columns of its parameters in a steady-state line.
struct ReferenceLink {
  int source, target;
  bool inhibits;
  int alpha, gamma, eta;  // column indices
};
struct ReferenceModel {
  std::vector<int> beta, delta;  // column indices, one per node
  std::vector<ReferenceLink> links;
};

// dX/dt = -delta*X + (beta + sum of activations) * product of inhibitions.
std::vector<double> reference_f(const ReferenceModel& model, const std::vector<double>& p,
                                const std::vector<double>& y);

struct ReferenceState {
  bool settled;  // the trajectory from zero came to rest on a stable point
  std::vector<double> state;
};

// The trapezoidal rule (h = 0.05) from zero to t = 300, then Newton's method
// from where the trajectory ended; settled when it ended within 1e-7 of the
// root and a small push off the root dies away.
ReferenceState reference_steady_state(const ReferenceModel& model, const std::vector<double>& p);

// Newton's method from y; empty when it does not converge.
std::vector<double> reference_root(const ReferenceModel& model, const std::vector<double>& p,
                                   std::vector<double> y);

// The largest |f_x| / (delta_x * y_x) of a state.
double relative_residual(const ReferenceModel& model, const std::vector<double>& p,
                         const std::vector<double>& y);

// The parameter values and states of a steady-state line.
std::vector<double> line_numbers(const std::string& line);
