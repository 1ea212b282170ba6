// The screen's design as a value: the full grid of every parameter's screened levels, or a
// sample of points in Saltelli's radial layout on a Sobol' sequence. The enumeration, the
// global sensitivity step, the page and the resume read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "network/refusal.h"

struct ScreenDesign {
  bool sampled = false;       // false: the grid
  std::int64_t points = 0;    // N, the base points of a sampled design
  bool second_order = false;  // also the matrices BA_i, for the pair indices
};

// The run's design, set once from the command line before the input is checked.
extern ScreenDesign SCREEN_DESIGN;

// A factor of a sampled design: a parameter whose range has more than one level, drawn
// log-uniform between its first and its last screened level.
struct Factor {
  std::size_t column;  // parameter index
  std::string name;
  double low, high;
};

// The factors of the network in the tables, in parameter column order.
std::vector<Factor> design_factors();

// The matrices of one base point, in the order of their rows: A, B, AB_1 … AB_D and, with the
// pair indices, BA_1 … BA_D.
std::size_t matrices_per_point(std::size_t factors, bool second_order);

// The conditions the design screens: the product of the levels for the grid, N·(D+2) or
// N·(2D+2) for a sample.
double design_conditions();

// Whether N may be a sample's size: a power of two from 8 on.
bool is_sample_size(std::int64_t points);

// The complexity block's line of a sampled design:
// "Sampled conditions (Sobol', N = 1024, 6 factors) = 8192".
std::string sampled_conditions_line();

// "the grid" or "the sampled design (Sobol', N = 1024, second order)": which design ran,
// for the page and the messages.
std::string design_description(const ScreenDesign& design);

// The design as a run's marker records it: empty for the grid, "sampled 1024" or
// "sampled 1024 second-order"; and back (false for a record that is none of them).
std::string design_record(const ScreenDesign& design);
bool design_from_record(const std::string& record, ScreenDesign* design);

// Nothing when the design fits the network; a sample of a network without a factor is refused
// with the usage status.
Refused check_design();
