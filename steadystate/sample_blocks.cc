#include "steadystate/sample_blocks.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "design/design.h"
#include "design/sample_points.h"
#include "network/columns.h"
#include "network/format.h"
#include "network/tables.h"
#include "runner/cores.h"
#include "runner/working_files.h"

const char* const kSampleDesignFile = "SampleDesign.dat";

namespace {

SampleLayout layout_of(const std::vector<Factor>& factors) {
  return {SCREEN_DESIGN.points, factors.size(), SCREEN_DESIGN.second_order};
}

// The parameter values of a block line: the constants as the grid's script holds them (six
// significant digits), the factors from the design.
std::vector<double> constant_row() {
  std::vector<double> row;
  for (const ColumnParameter& p : parameters_in_column_order())
    row.push_back(std::strtod(format_double((*p.range)[0]).c_str(), nullptr));
  return row;
}

// " v1 v2 … vP \n" in "%.9f", as the grid's enumeration prints a set.
void append_set(std::string& text, const std::vector<double>& row) {
  char number[64];
  text += ' ';
  for (double v : row) {
    text.append(number, static_cast<std::size_t>(std::snprintf(number, sizeof number, "%.9f ", v)));
  }
  text += '\n';
}

// Writes block k: conditions of the span, a bounded number at a time.
void write_block(long long k, const SampleLayout& layout, const std::vector<Factor>& factors,
                 const std::vector<double>& constants) {
  const BlockSpan span = block_span(k, layout.conditions(), number_of_CPUs);
  std::ofstream out("ParameterBlock_CPU" + std::to_string(k), std::ios::binary | std::ios::trunc);
  const std::int64_t chunk = 4096;
  std::vector<double> row = constants;
  for (std::int64_t first = span.first; first < span.end; first += chunk) {
    const std::int64_t count = std::min(chunk, span.end - first);
    const std::vector<double> values = condition_values(layout, factors, first, count);
    std::string text;
    for (std::int64_t n = 0; n < count; ++n) {
      for (std::size_t i = 0; i < factors.size(); ++i)
        row[factors[i].column] = values[static_cast<std::size_t>(n) * factors.size() + i];
      append_set(text, row);
    }
    out << text;
  }
}

}  // namespace

void write_sample_design() {
  const std::vector<Factor> factors = design_factors();
  const SampleLayout layout = layout_of(factors);
  std::ofstream out(kSampleDesignFile, std::ios::binary | std::ios::trunc);
  std::string text = "row\tpoint\tmatrix";
  for (const Factor& f : factors) text += "\t" + f.name;
  out << text << "\n";
  const auto m = static_cast<std::int64_t>(layout.matrices());
  std::int64_t line = 0;
  // The blocks' conditions in the order the table collects them, a bounded number at a time.
  const std::vector<std::int64_t> order =
      conditions_in_table_order(layout.conditions(), number_of_CPUs);
  const std::size_t chunk = 4096;
  for (std::size_t at = 0; at < order.size(); at += chunk) {
    const std::size_t count = std::min(chunk, order.size() - at);
    // Within a chunk the conditions are consecutive but where a block ends.
    text.clear();
    for (std::size_t c = 0; c < count;) {
      std::size_t run = 1;
      while (c + run < count &&
             order[at + c + run] == order[at + c] + static_cast<std::int64_t>(run))
        ++run;
      const std::vector<double> values =
          condition_values(layout, factors, order[at + c], static_cast<std::int64_t>(run));
      for (std::size_t r = 0; r < run; ++r) {
        const std::int64_t n = order[at + c + r];
        text += std::to_string(++line) + "\t" + std::to_string(n / m + 1) + "\t" +
                matrix_label(static_cast<std::size_t>(n % m), factors);
        for (std::size_t i = 0; i < factors.size(); ++i)
          text += "\t" + format_significant(values[r * factors.size() + i], 17);
        text += "\n";
      }
      c += run;
    }
    out << text;
  }
}

void write_sample_blocks() {
  // By name, without a shell: this may run beside the compiles the driver starts.
  for (const std::string& name : numbered_files("ParameterBlock_CPU", number_of_CPUs))
    std::remove(name.c_str());
  std::remove("uncomplete_runs.par");
  const std::vector<Factor> factors = design_factors();
  const SampleLayout layout = layout_of(factors);
  const std::vector<double> constants = constant_row();
  const long long blocks = std::min<long long>(number_of_CPUs, layout.conditions());
  const unsigned threads =
      static_cast<unsigned>(std::max<long long>(1, std::min<long long>(run_threads(), blocks)));
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      for (long long k = 1 + t; k <= blocks; k += threads)
        write_block(k, layout, factors, constants);
    });
  for (std::thread& worker : workers) worker.join();
}

namespace {

std::thread* designing = nullptr;

}  // namespace

void start_sample_design() {
  if (designing == nullptr) designing = new std::thread(write_sample_design);
}

void finish_sample_design() {
  start_sample_design();
  designing->join();
  delete designing;
  designing = nullptr;
}
