#include "sensitivity/sampled_indices.h"

#include <algorithm>
#include <cmath>
#include <functional>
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
  view->a.reserve(used.size()), view->b.reserve(used.size()), view->ab.reserve(used.size());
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

// Whether every value at the usable points is above 0: the ln view has values.
bool above_zero(const FactorValues& values, const std::vector<std::uint32_t>& used) {
  for (std::uint32_t j : used)
    if (!(values.a[j] > 0 && values.b[j] > 0 && values.ab[j] > 0)) return false;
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

namespace {

// Hands `take` the sums of the terms (n points, `width` terms each, point after point) over every
// resample of the points drawn for `seed_number`. A resample is its count of every point; a pass
// over the terms serves a block of resamples at once.
void resampled_sums(const std::vector<double>& terms, std::size_t n, std::size_t width,
                    std::size_t seed_number, const std::function<void(const double*)>& take) {
  Resamples resamples(n, seed_number);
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
    for (int r = 0; r < block; ++r) take(&block_sums[r * width]);
  }
}

}  // namespace

std::vector<FactorIndices> factor_indices(const std::vector<FactorValues>& values,
                                          std::size_t factor) {
  std::vector<FactorIndices> result(values.size());
  if (values.empty()) return result;
  // The points with a steady state at A, B and AB_i are the same at every node.
  const std::vector<std::uint32_t> used = usable_points(values.front());
  const std::size_t n = used.size();
  const IntervalIndex none{kNaN, kNaN};
  for (std::size_t node = 0; node < values.size(); ++node)
    result[node] = {n, none, none, none, none};
  if (n < 2) return result;
  // The views that have values (y always; ln y where every used value is above 0), and their
  // terms point after point: a resample's sums read the terms of all of them at each drawn point
  // together. One view is held at a time, for its terms.
  struct Present {
    std::size_t node;
    int ln;
  };
  std::vector<Present> present;
  for (int ln = 0; ln < 2; ++ln)
    for (std::size_t node = 0; node < values.size(); ++node)
      if (ln == 0 || above_zero(values[node], used)) present.push_back({node, ln});
  const std::size_t width = present.size() * kTerms;
  std::vector<double> terms(n * width);
  for (std::size_t v = 0; v < present.size(); ++v) {
    View view;
    make_view(values[present[v].node], used, present[v].ln == 1, &view);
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
  // The resampled indices: [view][resample], S1 and ST.
  std::vector<std::vector<double>> S1s(present.size()), STs(present.size());
  resampled_sums(terms, n, width, factor, [&](const double* at) {
    for (std::size_t v = 0; v < present.size(); ++v) {
      const TwoIndices resampled = indices_of(&at[v * kTerms], n);
      S1s[v].push_back(resampled.S1);
      STs[v].push_back(resampled.ST);
    }
  });
  for (std::size_t v = 0; v < present.size(); ++v) {
    index_of(v, true).conf = half_width(S1s[v]);
    index_of(v, false).conf = half_width(STs[v]);
  }
  return result;
}

namespace {

// S2's terms of a point: d_A + d_B and d_A² + d_B² for V, y_B·(y_AB_j − y_A) and
// y_B·(y_AB_k − y_A) for the two S1, y_BA_j·y_AB_k − y_A·y_B for V_jk.
constexpr std::size_t kPairTerms = 5;

double pair_index_of(const double* sums, std::size_t n) {
  const double count = 2.0 * static_cast<double>(n), points = static_cast<double>(n);
  const double mean = sums[0] / count;
  const double variance = sums[1] / count - mean * mean;
  if (!(variance > 0)) return 0;
  return (sums[4] - sums[2] - sums[3]) / points / variance;
}

}  // namespace

std::vector<PairIndices> pair_indices(const std::vector<PairValues>& values,
                                      std::size_t pair_number) {
  std::vector<PairIndices> result(values.size());
  if (values.empty()) return result;
  const PairValues& first = values.front();
  std::vector<std::uint32_t> used;
  for (std::size_t j = 0; j < first.a.size(); ++j)
    if (std::isfinite(first.a[j]) && std::isfinite(first.b[j]) && std::isfinite(first.ab_j[j]) &&
        std::isfinite(first.ab_k[j]) && std::isfinite(first.ba_j[j]))
      used.push_back(static_cast<std::uint32_t>(j));
  const std::size_t n = used.size();
  // The five columns of a node at the used points, point after point: y, or ln y.
  const auto columns_of = [&](std::size_t node, bool ln) {
    std::vector<double> view;
    view.reserve(n * 5);
    for (std::uint32_t j : used)
      for (const std::vector<double>* of : {&values[node].a, &values[node].b, &values[node].ab_j,
                                            &values[node].ab_k, &values[node].ba_j})
        view.push_back(ln ? std::log((*of)[j]) : (*of)[j]);
    return view;
  };
  // The views with values: [node, ln] (ln y where every used value is above 0), and their terms
  // point after point. One view is held at a time, for its terms.
  std::vector<std::pair<std::size_t, int>> present;
  for (std::size_t node = 0; node < values.size(); ++node) {
    result[node] = {n, {kNaN, kNaN}, {kNaN, kNaN}};
    if (n < 2) continue;
    bool positive = true;
    for (std::uint32_t j : used)
      for (const std::vector<double>* of : {&values[node].a, &values[node].b, &values[node].ab_j,
                                            &values[node].ab_k, &values[node].ba_j})
        positive = positive && (*of)[j] > 0;
    present.push_back({node, 0});
    if (positive) present.push_back({node, 1});
  }
  if (present.empty()) return result;
  const std::size_t width = present.size() * kPairTerms;
  std::vector<double> terms(n * width);
  for (std::size_t v = 0; v < present.size(); ++v) {
    const std::vector<double> view = columns_of(present[v].first, present[v].second == 1);
    double shift = 0;
    for (std::size_t j = 0; j < n; ++j) shift += view[j * 5] + view[j * 5 + 1];
    shift /= 2.0 * static_cast<double>(n);
    for (std::size_t j = 0; j < n; ++j) {
      const double a = view[j * 5], b = view[j * 5 + 1], ab_j = view[j * 5 + 2],
                   ab_k = view[j * 5 + 3], ba_j = view[j * 5 + 4];
      double* t = &terms[j * width + v * kPairTerms];
      t[0] = (a - shift) + (b - shift);
      t[1] = (a - shift) * (a - shift) + (b - shift) * (b - shift);
      t[2] = b * (ab_j - a);
      t[3] = b * (ab_k - a);
      t[4] = ba_j * ab_k - a * b;
    }
  }
  const auto index_of = [&](std::size_t v) -> IntervalIndex& {
    return present[v].second ? result[present[v].first].S2_ln : result[present[v].first].S2;
  };
  std::vector<double> sums(width);
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t c = 0; c < width; ++c) sums[c] += terms[j * width + c];
  for (std::size_t v = 0; v < present.size(); ++v)
    index_of(v).value = pair_index_of(&sums[v * kPairTerms], n);
  std::vector<std::vector<double>> resampled(present.size());
  // The pairs draw apart from the factors.
  resampled_sums(terms, n, width, (std::size_t{1} << 20) + pair_number, [&](const double* at) {
    for (std::size_t v = 0; v < present.size(); ++v)
      resampled[v].push_back(pair_index_of(&at[v * kPairTerms], n));
  });
  for (std::size_t v = 0; v < present.size(); ++v) index_of(v).conf = half_width(resampled[v]);
  return result;
}
