#include "sensitivity/sampled_indices.h"

#include <algorithm>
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

// What the indices of a view take from every point: with d = value − shift (any number near
// the mean, for the rounding of the variance), d_A + d_B, d_A² + d_B², y_B·(y_AB − y_A) and
// (y_A − y_AB)². A resample's indices are sums of these over its points.
constexpr std::size_t kTerms = 4;

void add_terms(const View& view, std::size_t j, double shift, double* terms) {
  const double a = view.a[j], b = view.b[j], ab = view.ab[j];
  const double da = a - shift, db = b - shift;
  terms[0] = da + db;
  terms[1] = da * da + db * db;
  terms[2] = b * (ab - a);
  terms[3] = (a - ab) * (a - ab);
}

// The indices from the sums of the terms over n points.
TwoIndices indices_of(const double* sums, std::size_t n) {
  const double count = 2.0 * static_cast<double>(n);
  const double mean = sums[0] / count;
  const double variance = sums[1] / count - mean * mean;
  if (!(variance > 0)) return {0, 0};
  return {sums[2] / static_cast<double>(n) / variance,
          sums[3] / (2.0 * static_cast<double>(n)) / variance};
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
  // The views that have values, and their terms point after point: a resample's sums read the
  // terms of all of them at each drawn point together.
  struct Present {
    std::size_t node;
    int ln;
  };
  std::vector<Present> present;
  for (int ln = 0; ln < 2; ++ln)
    for (std::size_t node = 0; node < values.size(); ++node)
      if (!views[ln][node].a.empty()) present.push_back({node, ln});
  const std::size_t width = present.size() * kTerms;
  std::vector<double> terms(n * width);
  for (std::size_t v = 0; v < present.size(); ++v) {
    const View& view = views[present[v].ln][present[v].node];
    const double shift = mean_of(view);
    for (std::size_t j = 0; j < n; ++j) add_terms(view, j, shift, &terms[j * width + v * kTerms]);
  }
  const auto index_of = [&](std::size_t v, bool first) -> IntervalIndex& {
    FactorIndices& of = result[present[v].node];
    return present[v].ln ? (first ? of.S1_ln : of.ST_ln) : (first ? of.S1 : of.ST);
  };
  std::vector<double> sums(width);
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t c = 0; c < width; ++c) sums[c] += terms[j * width + c];
  for (std::size_t v = 0; v < present.size(); ++v) {
    const TwoIndices at = indices_of(&sums[v * kTerms], n);
    index_of(v, true).value = at.S1;
    index_of(v, false).value = at.ST;
  }
  // The resampled indices: [view][resample], S1 and ST. A resample is its count of every
  // point; a pass over the terms serves a block of resamples at once.
  std::vector<std::vector<double>> S1s(present.size()), STs(present.size());
  Resamples resamples(n, factor);
  std::vector<std::uint32_t> positions;
  constexpr int kBlock = 8;
  std::vector<double> counts(kBlock * n), block_sums(kBlock * width);
  for (int first = 0; first < kBootstrapResamples; first += kBlock) {
    const int block = std::min(kBlock, kBootstrapResamples - first);
    std::fill(counts.begin(), counts.end(), 0.0);
    for (int r = 0; r < block; ++r) {
      resamples.next(positions);
      for (std::uint32_t j : positions) counts[j * kBlock + r] += 1;
    }
    std::fill(block_sums.begin(), block_sums.end(), 0.0);
    for (std::size_t j = 0; j < n; ++j) {
      const double* at = &terms[j * width];
      const double* w = &counts[j * kBlock];
      for (int r = 0; r < kBlock; ++r) {
        double* into = &block_sums[r * width];
        for (std::size_t c = 0; c < width; ++c) into[c] += w[r] * at[c];
      }
    }
    for (int r = 0; r < block; ++r)
      for (std::size_t v = 0; v < present.size(); ++v) {
        const TwoIndices at = indices_of(&block_sums[r * width + v * kTerms], n);
        S1s[v].push_back(at.S1);
        STs[v].push_back(at.ST);
      }
  }
  for (std::size_t v = 0; v < present.size(); ++v) {
    index_of(v, true).conf = half_width(S1s[v]);
    index_of(v, false).conf = half_width(STs[v]);
  }
  return result;
}
