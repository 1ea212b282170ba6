// The screens of the whole-pipeline benchmarks: the example network with beta_A, gamma_AaB and
// eta_BaC screened, from 10^2 to 10^6 conditions, as input files.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "network/expand.h"

// The example network with beta_A, gamma_AaB and eta_BaC screened. The largest, 9,984,600
// conditions, is the 10^7 of the memory benchmarks (bench/stage_trace.sh 10000000 8).
struct Screen {
  long size;
  int beta_values, gamma_values, eta_values;
};

inline const Screen kScreens[] = {
    {100, 5, 5, 4},       {1000, 10, 10, 10},       {10000, 25, 20, 20},
    {100000, 50, 50, 40}, {1000000, 100, 100, 100}, {10000000, 215, 215, 216},
};

inline const Screen* find_screen(long size) {
  for (const Screen& s : kScreens)
    if (s.size == size) return &s;
  return nullptr;
}

// A geometric range of exactly `values` values from `start` over a factor `spread`. The texts
// carry at most six significant digits, as the enumeration script writes them again; the stop
// lies half a step beyond the last value, so neither the script's loop nor the complexity's
// count can gain or lose a value by rounding.
inline std::string range_text(double start, double spread, int values) {
  char step[32], stop[32], begin[32];
  std::snprintf(step, sizeof step, "%.6g", std::pow(spread, 1.0 / (values - 1)));
  const double s = std::atof(step);
  std::snprintf(stop, sizeof stop, "%.6g", start * std::pow(s, values - 1) * std::sqrt(s));
  std::snprintf(begin, sizeof begin, "%.6g", start);
  return std::string(begin) + ":" + step + ":" + stop;
}

// The example input file; @name@ marks a range or the CPU count filled in. The section
// headings hold TAB bytes.
inline const char kInputTemplate[] = R"NET(#comment_start#
Benchmark screen: the 3-node example with beta_A, gamma_AaB and eta_BaC varied
#comment_end#

#comment_start# 		 NODES 		 #comment_end#
{
A (beta[@beta_A@];delta[1:2:1])
B (beta[0.001:2:0.001];delta[1:2:1])
C (beta[0.001:2:0.001];delta[1:2:1])
}

#comment_start# 		 REACTIONS 		 #comment_end#
[
A + B (alpha[1:2:1];gamma[@gamma_AaB@];eta[1:2:1])
B + C (alpha[1:2:1];gamma[1:2:1];eta[@eta_BaC@])
C - B (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])
]

#comment_start# 		 Number of CPU cores to be used 	 #comment_end#
CPUs = @CPUs@

)NET";

inline std::string input_text(const Screen& screen, int cpus) {
  return expand(kInputTemplate, {
                                    {"beta_A", range_text(0.001, 100, screen.beta_values)},
                                    {"gamma_AaB", range_text(0.1, 100, screen.gamma_values)},
                                    {"eta_BaC", range_text(1, 4, screen.eta_values)},
                                    {"CPUs", std::to_string(cpus)},
                                });
}
