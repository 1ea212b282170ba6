/*
 * Runs read_condition_row on small tables in a scratch directory, once for good rows and once for
 * a list of faults. The fault texts are compared in full, so a change of wording there must be
 * repeated here.
 */
#include "sbml/condition_row.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/helpers.h"

namespace {

// Three rows of a network of 2 parameters and 2 nodes, as the solver writes them.
const char kTable[] =
    " 0.001 1 \t  0.001 0.000999000999\n"
    " 0.002 1 \t  0.002 0.00199600798\n"
    " 0.004 1 \t  0 0\n";

TEST(ConditionRow, ReadsTheRow) {
  ScratchDir dir;
  write_file("table.dat", kTable);
  // The arguments are row 2, then 2 parameters and 2 nodes. The tab and the runs of spaces in the
  // table separate fields alike.
  const ConditionRow second = read_condition_row("table.dat", 2, 2, 2);
  EXPECT_EQ(second.fault, "");
  EXPECT_EQ(second.parameters, (std::vector<double>{0.002, 1}));
  EXPECT_EQ(second.steady_state, (std::vector<std::string>{"0.002", "0.00199600798"}));
  // A row of zeros is read without a fault; the reader draws no conclusion from it.
  EXPECT_EQ(read_condition_row("table.dat", 3, 2, 2).steady_state,
            (std::vector<std::string>{"0", "0"}));
}

TEST(ConditionRow, Faults) {
  ScratchDir dir;
  write_file("table.dat", kTable);
  write_file("empty.dat", "");
  // The nan stands in a node column, which shows that those fields are checked as well as the
  // parameters.
  write_file("text.dat", " 0.001 1 \t  nan 2\n");
  write_file("last.dat", " 0.001 1 \t  0.001 0.002");
  const struct {
    const char* path;
    // One case uses the largest 64-bit value: reading must stop at the end of the table, not count
    // on towards the row.
    unsigned long long row;
    // The loop fixes the nodes at 2, so a 3 here asks for 5 fields where the table has 4.
    std::size_t parameters;
    const char* fault;
  } cases[] = {
      {"table.dat", 4, 2, "table.dat has 3 rows; there is no row 4."},
      {"table.dat", 18446744073709551615ULL, 2,
       "table.dat has 3 rows; there is no row 18446744073709551615."},
      {"empty.dat", 1, 2, "empty.dat has 0 rows; there is no row 1."},
      {"last.dat", 2, 2, "last.dat has 1 row; there is no row 2."},
      {"missing.dat", 1, 2,
       "There is no missing.dat to take the condition from: run the screen first (answer E), or "
       "give no ROW for the start values of the ranges."},
      {"table.dat", 1, 3,
       "Row 1 of table.dat holds 4 numbers; the network has 3 parameters and 2 nodes: the table "
       "is cut short or comes from another input file."},
      {"text.dat", 1, 2, "Row 1 of text.dat holds \"nan\", which is no number."},
  };
  for (const auto& c : cases) {
    const ConditionRow row = read_condition_row(c.path, c.row, c.parameters, 2);
    EXPECT_EQ(row.fault, c.fault) << c.path << " " << c.row;
    EXPECT_TRUE(row.parameters.empty() && row.steady_state.empty()) << c.path;
  }
  // A last line without its line end is a row like the others.
  EXPECT_EQ(read_condition_row("last.dat", 1, 2, 2).fault, "");
}

}  // namespace
