// The steady-state module's check, on its product files as a run leaves them,
// whole and with the faults a failing compiler, launch or disk leaves.
#include "steadystate/solver_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "network/columns.h"
#include "testing/helpers.h"
#include "testing/network_builder.h"

namespace {

// The example's seven sets (beta_A = 0.001 ... 0.064) as the enumeration and the solver write
// them.
std::string block_line(double beta_a) {
  // Only the varied parameter takes beta_a; the others are written with their single value.
  std::string line = " ";
  char number[40];
  for (const ColumnParameter& p : parameters_in_column_order()) {
    std::snprintf(number, sizeof number, "%.9f ", is_varied(*p.range) ? beta_a : (*p.range)[0]);
    line += number;
  }
  return line + "\n";
}
// The node values are made up: the check counts fields and doesn't judge numbers, so three for the
// three nodes are enough.
std::string result_line(double beta_a) {
  std::string line;
  char number[40];
  for (const ColumnParameter& p : parameters_in_column_order()) {
    std::snprintf(number, sizeof number, " %.9g", is_varied(*p.range) ? beta_a : (*p.range)[0]);
    line += number;
  }
  return line + " \t  0.5 0.25 0.125\n";
}

// The files' texts, held in memory so that each case can spoil its own copy before anything is
// written.
struct Products {
  std::string blocks, results;
};

Products complete_products() {
  Products products;
  // Doubling gives 0.001, 0.002 and so on to 0.064; the next value, 0.128, is past 0.1, which
  // leaves seven sets.
  for (double x = 0.001; x <= 0.1; x *= 2) {
    products.blocks += block_line(x);
    products.results += result_line(x);
  }
  return products;
}

// Lays the products out as the cleanup files them. The solver is a mere script with its execute
// bit set, since the check never runs it. All sets go into block 1, because the scan ends quietly
// at the first block that isn't there.
void write_products(const Products& products, bool solver_built) {
  mkdir("module_SSODE", 0755);
  mkdir("RESULTS", 0755);
  if (solver_built) {
    write_file("module_SSODE/SSODE", "#!/bin/sh\n");
    chmod("module_SSODE/SSODE", 0755);
  }
  write_file("module_SSODE/ParameterBlock_CPU1", products.blocks);
  write_file("RESULTS/SteadyState.dat", products.results);
}

// The search starts before the final line end, so it finds the one that closes the line before:
// "a\nb\n" becomes "a\n". A text of one line becomes empty, as npos + 1 is 0. The text must hold
// at least two characters.
std::string without_last_line(const std::string& text) {
  return text.substr(0, text.rfind('\n', text.size() - 2) + 1);
}

TEST(SteadyStateCheck, CompleteProductsAndEachFault) {
  build_example_network();
  const Products whole = complete_products();
  // The messages below count on seven sets, so a changed example network stops the test here.
  ASSERT_EQ(split_lines(whole.blocks).size(), 7u);
  struct Case {
    std::string label;
    std::function<void(Products&)> fault;
    bool solver_built;
    std::string shortfall;
  };
  // Both cuts of the enumeration lead to this text, since a line broken off in the middle isn't
  // counted as complete.
  const std::string stopped =
      "the enumeration of the parameter sets stopped early (module_SSODE/ParameterBlock_CPU* "
      "hold 6 complete lines for the 7 sets): see the messages above";
  const std::string results = "RESULTS/SteadyState.dat holds ";
  const std::string look = " parameter sets: see the messages above and module_SSODE/results_CPU*";
  const std::vector<Case> cases = {
      {"complete", [](Products&) {}, true, ""},
      {"no solver", [](Products&) {}, false,
       "the solver SSODE was not built: see compiler_complains"},
      {"enumeration cut at a line end", [](Products& p) { p.blocks = without_last_line(p.blocks); },
       true, stopped},
      {"enumeration cut inside a line", [](Products& p) { p.blocks.resize(p.blocks.size() - 20); },
       true, stopped},
      {"a result line missing", [](Products& p) { p.results = without_last_line(p.results); }, true,
       results + "6 complete lines for the 7" + look},
      {"the last result line cut to \" 4 2\"",
       [](Products& p) { p.results = without_last_line(p.results) + " 4 2"; }, true,
       results + "6 complete lines for the 7" + look},
      {"a result line without its node values",
       [](Products& p) {
         // This line has its line end, so the table still has seven lines and only the look at the
         // line's contents gives it away.
         p.results = without_last_line(p.results) + result_line(0.064).substr(0, 50) + "\n";
       },
       true, results + "6 complete lines for the 7" + look},
      {"no results at all", [](Products& p) { p.results.clear(); }, true,
       results + "0 complete lines for the 7" + look},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new directory for each case keeps the files of one fault from hiding the next.
    ScratchDir dir;
    Products products = whole;
    c.fault(products);
    write_products(products, c.solver_built);
    EXPECT_EQ(steady_state_shortfall(), c.shortfall);
  }
  // With nothing there at all, the missing solver is still what gets reported, as it is checked
  // first.
  ScratchDir dir;
  EXPECT_EQ(steady_state_shortfall(), "the solver SSODE was not built: see compiler_complains");
  write_products(whole, true);
  // A missing first block has a message of its own, different from that of an enumeration that
  // stopped early.
  run_program("rm module_SSODE/ParameterBlock_CPU1");
  EXPECT_EQ(steady_state_shortfall(),
            "the parameter sets were not enumerated (no module_SSODE/ParameterBlock_CPU1): see "
            "the messages above");
}

}  // namespace
