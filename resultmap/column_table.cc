/*
 * Builds a guide to the columns of two result tables and writes it out. One TableLines per table
 * adds a line for each column and numbers it with a running count, so the add calls must follow
 * the order of the blocks in the table itself. A call moved or left out shifts every later number.
 */
#include "resultmap/column_table.h"

#include <vector>

#include "network/columns.h"
#include "network/tables.h"
#include "runner/replacing_file.h"

namespace {

// The lines of one table, its columns counted from 1.
class TableLines {
 public:
  explicit TableLines(std::string table) : table_(std::move(table)) {}
  void add(const std::string& name, const std::string& kind) {
    text_ += table_ + "\t" + std::to_string(++column_) + "\t" + name + "\t" + kind + "\n";
  }
  void add_parameters(const std::string& prefix, const std::string& kind) {
    for (const ColumnParameter& parameter : parameters_in_column_order())
      add(prefix + parameter.name, kind);
  }
  void add_nodes(const std::string& prefix, const std::string& kind) {
    for (const std::string& node : NODE_NAME) add(prefix + node, kind);
  }
  const std::string& text() const { return text_; }

 private:
  std::string table_, text_;
  int column_ = 0;
};

}  // namespace

std::string column_table() {
  TableLines steady("SteadyState.dat");
  steady.add_parameters("", "parameter");
  steady.add_nodes("", "steady state");
  // With N nodes and P parameters the blocks take N, 1, N, P, N, P and N columns: N = 2 and P = 7
  // give 23, with max_S in column 3.
  TableLines sensitivity("Sensitivity.dat");
  sensitivity.add_nodes("label_", "label");
  sensitivity.add("max_S", "largest sensitivity");
  sensitivity.add_nodes("S_", "sensitivity");
  sensitivity.add_parameters("start_", "start parameter");
  sensitivity.add_nodes("start_", "start steady state");
  sensitivity.add_parameters("end_", "end parameter");
  sensitivity.add_nodes("end_", "end steady state");
  return "table\tcolumn\tname\tkind\n" + steady.text() + sensitivity.text();
}

std::string write_column_table() { return write_replacing("RESULTS/columns.tsv", column_table()); }
