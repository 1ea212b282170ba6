#include "sensitivity/sampled_indices.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The 97.5 % quantile of the standard normal distribution, to two decimals as the field writes
// the half-width of a 95 % interval.
constexpr double kHalfWidthFactor = 1.96;

// splitmix64: small, fast and the same on every platform, so the intervals are too.
std::uint64_t next_random(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// The values of one view at the usable points: y, or ln y (false when a value is not above 0).
struct View {
  std::vector<double> a, b, ab;
};

bool make_view(const FactorValues& values, const std::vector<std::uint32_t>& used, bool ln,
               View* view) {
  for (std::uint32_t j : used) {
    double a = values.a[j], b = values.b[j], ab = values.ab[j];
    if (ln) {
      if (!(a > 0 && b > 0 && ab > 0)) return false;
      a = std::log(a), b = std::log(b), ab = std::log(ab);
    }
    view->a.push_back(a), view->b.push_back(b), view->ab.push_back(ab);
  }
  return true;
}

struct TwoIndices {
  double S1, ST;
};

// The indices from the points at `positions` of the view (all when null): V is the population
// variance of their A and B values, taken about `shift` (any number near their mean) for its
// rounding; the sums of S1 and ST are of the values as they are.
TwoIndices indices_of(const View& view, const std::uint32_t* positions, std::size_t n,
                      double shift) {
  double sum = 0, squares = 0, first = 0, total = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t j = positions ? positions[k] : k;
    const double a = view.a[j], b = view.b[j], ab = view.ab[j];
    const double da = a - shift, db = b - shift;
    sum += da + db;
    squares += da * da + db * db;
    first += b * (ab - a);
    total += (a - ab) * (a - ab);
  }
  const double count = 2.0 * static_cast<double>(n);
  const double mean = sum / count;
  const double variance = squares / count - mean * mean;
  if (!(variance > 0)) return {0, 0};
  return {first / static_cast<double>(n) / variance,
          total / (2.0 * static_cast<double>(n)) / variance};
}

// The mean of the A and B values: the shift of the variance's sums.
double mean_of(const View& view) {
  double sum = 0;
  for (std::size_t j = 0; j < view.a.size(); ++j) sum += view.a[j] + view.b[j];
  return sum / (2.0 * static_cast<double>(view.a.size()));
}

// 1.96 times the sample standard deviation of the resampled values.
double half_width(const std::vector<double>& values) {
  double mean = 0;
  for (double v : values) mean += v;
  mean /= static_cast<double>(values.size());
  double squares = 0;
  for (double v : values) squares += (v - mean) * (v - mean);
  return kHalfWidthFactor * std::sqrt(squares / static_cast<double>(values.size() - 1));
}

}  // namespace

std::vector<std::uint32_t> usable_points(const FactorValues& values) {
  std::vector<std::uint32_t> used;
  for (std::size_t j = 0; j < values.a.size(); ++j)
    if (std::isfinite(values.a[j]) && std::isfinite(values.b[j]) && std::isfinite(values.ab[j]))
      used.push_back(static_cast<std::uint32_t>(j));
  return used;
}

Resamples::Resamples(std::size_t points, std::size_t factor)
    : points_(points), state_(kBootstrapSeed + 0x632be59bd9b4e019ULL * (factor + 1)) {}

void Resamples::next(std::vector<std::uint32_t>& positions) {
  positions.resize(points_);
  // Lemire's multiply-and-shift: a position in [0, points) from 64 random bits; the bias, below
  // points / 2^64, is far below what 1,000 resamples can show.
  for (std::uint32_t& p : positions)
    p = static_cast<std::uint32_t>(
        (static_cast<unsigned __int128>(next_random(state_)) * points_) >> 64);
}

std::vector<FactorIndices> factor_indices(const std::vector<FactorValues>& values,
                                          std::size_t factor) {
  std::vector<FactorIndices> result(values.size());
  if (values.empty()) return result;
  // The points with a steady state at A, B and AB_i are the same at every node.
  const std::vector<std::uint32_t> used = usable_points(values.front());
  const std::size_t n = used.size();
  const IntervalIndex none{kNaN, kNaN};
  std::vector<View> views[2];  // [y, ln y][node]; empty where the ln view has no value
  for (std::size_t node = 0; node < values.size(); ++node) {
    result[node] = {n, none, none, none, none};
    for (int ln = 0; ln < 2; ++ln) {
      View view;
      if (n < 2 || !make_view(values[node], used, ln == 1, &view)) view = View{};
      views[ln].push_back(std::move(view));
    }
  }
  if (n < 2) return result;
  // The point estimates, and the resampled ones: [view][node][resample].
  std::vector<double> shifts[2];
  std::vector<std::vector<double>> S1s[2], STs[2];
  for (int ln = 0; ln < 2; ++ln)
    for (std::size_t node = 0; node < values.size(); ++node) {
      const View& view = views[ln][node];
      const bool has = !view.a.empty();
      shifts[ln].push_back(has ? mean_of(view) : 0);
      S1s[ln].emplace_back();
      STs[ln].emplace_back();
      if (!has) continue;
      const TwoIndices at = indices_of(view, nullptr, n, shifts[ln][node]);
      IntervalIndex& S1 = ln ? result[node].S1_ln : result[node].S1;
      IntervalIndex& ST = ln ? result[node].ST_ln : result[node].ST;
      S1.value = at.S1, ST.value = at.ST;
      S1s[ln][node].reserve(kBootstrapResamples);
      STs[ln][node].reserve(kBootstrapResamples);
    }
  Resamples resamples(n, factor);
  std::vector<std::uint32_t> positions;
  for (int r = 0; r < kBootstrapResamples; ++r) {
    resamples.next(positions);
    for (int ln = 0; ln < 2; ++ln)
      for (std::size_t node = 0; node < values.size(); ++node) {
        if (views[ln][node].a.empty()) continue;
        const TwoIndices at = indices_of(views[ln][node], positions.data(), n, shifts[ln][node]);
        S1s[ln][node].push_back(at.S1);
        STs[ln][node].push_back(at.ST);
      }
  }
  for (int ln = 0; ln < 2; ++ln)
    for (std::size_t node = 0; node < values.size(); ++node) {
      if (views[ln][node].a.empty()) continue;
      (ln ? result[node].S1_ln : result[node].S1).conf = half_width(S1s[ln][node]);
      (ln ? result[node].ST_ln : result[node].ST).conf = half_width(STs[ln][node]);
    }
  return result;
}
