#include "run/screen_size.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "design/design.h"
#include "network/columns.h"
#include "network/format.h"
#include "network/tables.h"
#include "steadystate/param_blocks.h"

namespace {

// Beyond this many values a parameter's widths are bounded instead of counted one by one.
constexpr double kValuesCounted = 1e5;
// The widest node value the solver writes with 9 significant digits, its blank included
// (" -1.23456789e-100"); a sensitivity or value with 6 (" -1.23457e-100").
constexpr double kSolverValueWidth = 17;
constexpr double kSensValueWidth = 14;
// Programs, scripts, plots and transcripts: some 0.2 MB for the example (measured), with margin.
constexpr double kFixedBytes = 1e6;

std::size_t printed_width(const char* format, double value) {
  char text[64];
  return static_cast<std::size_t>(std::snprintf(text, sizeof text, format, value));
}

// What the files hold of one parameter: its number of values and the mean widths of one of
// them as the block (%.9f), the solver (9 significant digits) and SENS (6) write it.
struct ParameterWidths {
  double values = 0;
  double block = 0, solver = 0, sens = 0;
};

// The values as the enumeration's awk makes them: from the start, times the step, up to the
// stop, all three as the script holds them (six significant digits). A constant's one value is
// its start.
ParameterWidths widths_of(const std::vector<double>& range) {
  ParameterWidths w;
  w.values = screened_value_count(range);
  const double start = std::strtod(format_double(range[0]).c_str(), nullptr);
  const double step = std::strtod(format_double(range[1]).c_str(), nullptr);
  const double stop = std::strtod(format_double(range[2]).c_str(), nullptr);
  if (w.values > kValuesCounted) {
    w.block = printed_width("%.9f", stop);
    w.solver = w.block > 15 ? w.block : 15;
    w.sens = 12;
    return w;
  }
  double x = start;
  for (double n = 0; n < w.values; ++n, x *= step) {
    char fixed[64];
    std::snprintf(fixed, sizeof fixed, "%.9f", x);
    const double written = std::strtod(fixed, nullptr);
    w.block += printed_width("%.9f", x);
    w.solver += printed_width("%.9g", written);
    w.sens += printed_width("%g", written);
  }
  w.block /= w.values;
  w.solver /= w.values;
  w.sens /= w.values;
  return w;
}

}  // namespace

double most_countable_sets(int cpus, std::size_t parameters) {
  const double exact_in_awk = std::ldexp(1.0, 53) / (cpus > 0 ? cpus : 1);
  const double per_block =
      std::floor(static_cast<double>(std::numeric_limits<unsigned int>::max()) /
                 static_cast<double>(parameters > 0 ? parameters : 1));
  const double in_blocks = per_block * (cpus > 0 ? cpus : 1);
  return exact_in_awk < in_blocks ? exact_in_awk : in_blocks;
}

ScreenSize estimate_screen_size() {
  const std::vector<ColumnParameter> columns = parameters_in_column_order();
  const double nodes = static_cast<double>(NODE_NAME.size());
  std::vector<ParameterWidths> widths;
  ScreenSize size;
  double block_line = 2, solver_params = 0, sens_params = 0;  // the leading blank, the line end
  for (const ColumnParameter& column : columns) {
    widths.push_back(widths_of(*column.range));
    size.sets *= widths.back().values;
    block_line += widths.back().block + 1;
    solver_params += widths.back().solver + 1;
    sens_params += widths.back().sens + 1;
  }
  // A sample screens its own number of conditions, each factor's one pair per base point (two
  // with the pair indices).
  if (SCREEN_DESIGN.sampled) size.sets = design_conditions();
  const double sets = size.sets;
  const double pairs =
      static_cast<double>(SCREEN_DESIGN.points) * (SCREEN_DESIGN.second_order ? 2 : 1);
  // The enumeration, written straight into the blocks; a large grid's solvers read theirs
  // through a pipe.
  double bytes = blocks_streamed() ? 0 : sets * block_line;
  // Each solver line: the set, " \t ", the node values, the line end; in results_CPU* and in
  // RESULTS/SteadyState.dat, and sorted once more by every sensitivity process.
  const double solver_line = solver_params + 3 + nodes * kSolverValueWidth + 1;
  double varied = 0, sens_lines = 0, sens_bytes = 0;
  for (std::size_t p : varied_parameter_indexes()) {
    ++varied;
    const double lines = SCREEN_DESIGN.sampled ? pairs : sets - sets / widths[p].values;
    const double labels = nodes * (5 + std::to_string(p).size() + 2);
    const double line =
        labels + 1 + kSensValueWidth + 1 + 3 * (nodes * kSensValueWidth + 1) + 2 * sens_params + 1;
    sens_lines += lines;
    sens_bytes += lines * line;
  }
  bytes += (2 + varied) * sets * solver_line;
  // A sample's design table: a row number, the point, the matrix's name and every factor's
  // value with 17 significant digits ("\t-1.2345678901234567e-100").
  if (SCREEN_DESIGN.sampled) bytes += sets * (40 + varied * 25);
  // RESULTS/Sensitivity.dat, to which the sensitivity program appends every table.
  bytes += sens_bytes;
  // The PCA tables: row number and node values; the steady states twice, the sensitivities
  // three times (the filters' intermediate file).
  const double row_number = std::floor(std::log10(sets + sens_lines + 1)) + 2;
  bytes += 2 * sets * (row_number + nodes * (kSolverValueWidth + 2));
  bytes += 3 * sens_lines * (row_number + nodes * (kSensValueWidth + 2));
  size.bytes = bytes + kFixedBytes;
  return size;
}
