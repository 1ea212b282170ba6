// The screen the module benchmarks share.
#pragma once

#include <cmath>

#include "network/tables.h"
#include "testing/network_builder.h"

// The example network with beta_A (7 values) and every link's gamma and eta
// (`values` each) screened: 7 * values^6 sets.
inline void build_screen(int values) {
  build_example_network();
  const double last = std::ldexp(1.0, values - 1);
  for (auto& link : v3_LINKS_PARAMS) {
    link[1] = {0.25, 2, 0.25 * last};
    link[2] = {1, 2, last};
  }
}
