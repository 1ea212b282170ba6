/*
 * Works out how large a screen over the default ranges would be and writes those ranges as text. A
 * link's thresholds depend on how many links activate its source, so the scales are computed from
 * the whole network before the links are counted. The grid size is the product of the value counts
 * of all parameters, while the factor count only asks which parameters have more than one value.
 */
#include "import/default_ranges.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "network/columns.h"
#include "network/format.h"

namespace {

double levels(const DefaultRange& range) {
  return screened_value_count({range.start, range.step, range.stop});
}

}  // namespace

std::vector<double> threshold_scales(const ImportedNetwork& network) {
  // Starting at 1 covers a node nothing activates; two activating links give 3, and inhibitions
  // leave the scale alone.
  std::vector<double> scales(network.nodes.size(), 1);
  for (const ImportedLink& link : network.links)
    if (link.activation)
      scales[link.target] = std::min(scales[link.target] + 1, kLargestThresholdScale);
  return scales;
}

DefaultRange threshold_range(double scale) { return {scale / 10, 10, scale * 10}; }

std::string range_text(const std::string& name, const DefaultRange& range) {
  return name + "[" + format_double(range.start) + ":" + format_double(range.step) + ":" +
         format_double(range.stop) + "]";
}

GridSize default_grid_size(const ImportedNetwork& network) {
  // The product stays exact while it is below 2^53; the logarithm never overflows.
  double product = 1, log10 = 0;
  const auto times = [&](double count) {
    product *= count;
    log10 += std::log10(count);
  };
  for (std::size_t i = 0; i < network.nodes.size(); ++i) {
    times(levels(kDefaultBasal));
    times(levels(kDefaultDecay));
  }
  const std::vector<double> scales = threshold_scales(network);
  for (const ImportedLink& link : network.links) {
    times(levels(kDefaultScaling));
    times(levels(threshold_range(scales[link.source])));
    times(levels(kDefaultHill));
  }
  if (log10 < 15) return {log10, format_significant(product, 15)};
  double exponent = std::floor(log10);
  // For a logarithm of 41.36, 10^0.36 is 2.29, so tenths is 23 and the text becomes "about 2.3 x
  // 10^41".
  double tenths = std::round(std::pow(10.0, log10 - exponent) * 10);
  // 9.96 rounds to 10.0: one more power of ten.
  if (tenths >= 100) {
    tenths = 10;
    exponent += 1;
  }
  return {log10, "about " + format_significant(tenths / 10, 2) + " x 10^" +
                     std::to_string(static_cast<long long>(exponent))};
}

std::size_t default_factor_count(const ImportedNetwork& network) {
  const auto varied = [](const DefaultRange& range) -> std::size_t { return levels(range) > 1; };
  // Scale 1 serves for every link, as stop is 100 times start at any scale.
  return network.nodes.size() * (varied(kDefaultBasal) + varied(kDefaultDecay)) +
         network.links.size() *
             (varied(kDefaultScaling) + varied(threshold_range(1)) + varied(kDefaultHill));
}
