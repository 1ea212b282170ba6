/*
 * Evaluates a network's rate equations at one parameter set and finds where they come to rest. The
 * integration is implicit, so every time step solves an equation with the same Newton iteration
 * that later refines the end point into a root. A second integration, started beside that root,
 * then decides whether it is stable. Parameters stay in one flat vector, reached through the
 * model's column indices.
 */
#include "testing/reference_solver.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

namespace {

using Vector = std::vector<double>;
using Matrix = std::vector<Vector>;

// Solves a x = b by Gaussian elimination with partial pivoting.
Vector solve(Matrix a, Vector b) {
  const std::size_t n = b.size();
  for (std::size_t c = 0; c < n; ++c) {
    // The largest remaining entry of the column becomes the divisor, which keeps the factors at 1
    // or less in size and avoids a zero on the diagonal wherever a lower row can supply another.
    std::size_t pivot = c;
    for (std::size_t i = c + 1; i < n; ++i)
      if (std::fabs(a[i][c]) > std::fabs(a[pivot][c])) pivot = i;
    std::swap(a[c], a[pivot]);
    std::swap(b[c], b[pivot]);
    for (std::size_t i = c + 1; i < n; ++i) {
      const double factor = a[i][c] / a[c][c];
      for (std::size_t k = c; k < n; ++k) a[i][k] -= factor * a[c][k];
      b[i] -= factor * b[c];
    }
  }
  Vector x(n);
  for (std::size_t i = n; i-- > 0;) {
    double sum = b[i];
    for (std::size_t k = i + 1; k < n; ++k) sum -= a[i][k] * x[k];
    x[i] = sum / a[i][i];
  }
  return x;
}

// The Jacobian of g by central differences.
Matrix jacobian(const std::function<Vector(const Vector&)>& g, const Vector& y) {
  const std::size_t n = y.size();
  Matrix j(n, Vector(n));
  for (std::size_t s = 0; s < n; ++s) {
    // The step scales with the component but has a floor near zero: 2e-7 at y = 2, 1e-13 at y = 0.
    const double h = 1e-7 * std::max(1e-6, std::fabs(y[s]));
    Vector up = y, down = y;
    up[s] += h;
    down[s] -= h;
    const Vector gu = g(up), gd = g(down);
    for (std::size_t x = 0; x < n; ++x) j[x][s] = (gu[x] - gd[x]) / (2 * h);
  }
  return j;
}

// Newton's method on g from y; false when it does not converge.
bool newton(const std::function<Vector(const Vector&)>& g, Vector& y) {
  for (int iteration = 0; iteration < 100; ++iteration) {
    Vector minus_g = g(y);
    for (double& v : minus_g) v = -v;
    const Vector step = solve(jacobian(g, y), minus_g);
    double largest = 0;
    for (std::size_t i = 0; i < y.size(); ++i) {
      y[i] += step[i];
      // Each step is measured against its updated component, so small and large values meet the
      // same tolerance.
      largest = std::max(largest, std::fabs(step[i]) / std::max(1e-300, std::fabs(y[i])));
    }
    if (!(largest == largest)) return false;
    if (largest < 1e-14) return true;
  }
  return false;
}

}  // namespace

Vector reference_f(const ReferenceModel& model, const Vector& p, const Vector& y) {
  const std::size_t n = model.beta.size();
  Vector sum(n), product(n, 1.0), f(n);
  for (std::size_t x = 0; x < n; ++x) sum[x] = p[model.beta[x]];
  for (const ReferenceLink& l : model.links) {
    // At y = 0 the central differences probe a slightly negative value, and pow of a negative base
    // with a non-integer exponent is NaN, hence the clamp.
    const double s = std::pow(std::max(y[l.source], 0.0), p[l.eta]);
    const double g = std::pow(p[l.gamma], p[l.eta]);
    // An absent inhibitor multiplies by alpha itself, one at gamma by half of it: alpha 4 gives 4
    // and 2.
    if (l.inhibits)
      product[l.target] *= p[l.alpha] * g / (s + g);
    else
      sum[l.target] += p[l.alpha] * s / (s + g);
  }
  for (std::size_t x = 0; x < n; ++x) f[x] = -p[model.delta[x]] * y[x] + sum[x] * product[x];
  return f;
}

// The trapezoidal rule (A-stable, and neither damping nor exciting an
// oscillation) from y over `steps` steps of h.
Vector trapezoid(const ReferenceModel& model, const Vector& p, Vector y, int steps) {
  const double h = 0.05;
  for (int step = 0; step < steps; ++step) {
    // newton overwrites y, which also serves as its first guess, so the point the step starts from
    // is kept apart.
    const Vector previous = y;
    const Vector f_previous = reference_f(model, p, previous);
    // y = previous + h/2 (f(previous) + f(y))
    newton(
        [&](const Vector& z) {
          Vector r = reference_f(model, p, z);
          for (std::size_t i = 0; i < z.size(); ++i)
            r[i] = z[i] - previous[i] - h / 2 * (f_previous[i] + r[i]);
          return r;
        },
        y);
  }
  return y;
}

double distance(const Vector& a, const Vector& b) {
  double largest = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    largest = std::max(largest, std::fabs(a[i] - b[i]) / std::fabs(b[i]));
  return largest;
}

ReferenceState reference_steady_state(const ReferenceModel& model, const Vector& p) {
  const Vector y = trapezoid(model, p, Vector(model.beta.size(), 0.0), 6000);
  const Vector root = reference_root(model, p, y);
  // Newton can land on a root far from the trajectory, for instance when that still oscillates;
  // then the end point is returned, not the root.
  if (root.empty() || !(distance(y, root) <= 1e-7)) return {false, y};
  // Stable: a small push off the root, in a direction of its own, dies away.
  Vector pushed = root;
  // The first three factors are 0.99993, 1.00003 and 1.00013. Unequal pushes matter: a symmetric
  // toggle started from zero keeps its nodes equal and can rest on an unstable root.
  for (std::size_t i = 0; i < pushed.size(); ++i) pushed[i] *= 1 + 1e-4 * ((i % 3) - 0.7);
  const double before = distance(pushed, root);
  const double after = distance(trapezoid(model, p, pushed, 6000), root);
  return {after < before / 2, root};
}

Vector reference_root(const ReferenceModel& model, const Vector& p, Vector y) {
  if (!newton([&](const Vector& z) { return reference_f(model, p, z); }, y)) return {};
  return y;
}

double relative_residual(const ReferenceModel& model, const Vector& p, const Vector& y) {
  const Vector f = reference_f(model, p, y);
  double largest = 0;
  for (std::size_t x = 0; x < f.size(); ++x)
    largest = std::max(largest, std::fabs(f[x]) / (p[model.delta[x]] * std::fabs(y[x])));
  return largest;
}

Vector line_numbers(const std::string& line) {
  std::istringstream in(line);
  Vector numbers;
  // Reading stops at the first text that is not a number; an empty line gives an empty vector.
  double v;
  while (in >> v) numbers.push_back(v);
  return numbers;
}
