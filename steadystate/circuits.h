// The circuits of the interaction graph. A network can have several steady
// states only if some circuit is positive (an even number of inhibitions,
// self-links included), and can oscillate only if some circuit of two or
// more links is negative: the sign rule holds for equations like these,
// whose decay terms are negative and whose link signs are fixed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CircuitCensus {
  std::vector<std::string> positive;  // the shortest few, as "A+B+A" (cut at 60 characters)
  std::vector<std::string> negative;
  std::int64_t positive_count = 0;
  std::int64_t negative_count = 0;
  bool long_negative = false;  // a negative circuit of two or more links
  // False when the enumeration stopped at its bound: the counts are lower
  // bounds, and a circuit of either sign may be among those not seen.
  bool complete = true;
  bool can_be_multistable() const { return positive_count > 0 || !complete; }
  bool can_oscillate() const { return long_negative || !complete; }
};

// Every elementary circuit of the links of the tables, each once, written
// from its first node in node order: node, '+' or '-' for the link's sign,
// next node, …, back to the first node. The enumeration stops after
// `step_bound` steps of its search.
CircuitCensus find_circuits(std::int64_t step_bound = 2000000);

// "Positive circuits: A+B+A; negative circuits: none": the three shortest of
// each sign, then ", ... (7 in all)" or ", ... (at least 7)".
std::string circuits_line(const CircuitCensus& census);
