#include "resultmap/column_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "resultmap/resultmap.h"
#include "testing/helpers.h"
#include "testing/network_builder.h"
#include "testing/result_tables.h"

namespace {

// Every "«label» -> $«n»" of resultmap.txt's section for `table`, in its order.
std::vector<std::pair<std::string, int>> map_columns(const std::string& map,
                                                     const std::string& table) {
  const std::size_t from = map.find(table);
  const std::size_t to = map.find("\n2. Sensitivity.dat", from + 1);
  const std::string section = map.substr(from, to == std::string::npos ? to : to - from);
  std::vector<std::pair<std::string, int>> columns;
  const std::regex line(R"((.*) -> \$(\d+))");
  for (const std::string& text : split_lines(section)) {
    std::smatch m;
    if (std::regex_match(text, m, line)) columns.push_back({m[1], std::stoi(m[2])});
  }
  return columns;
}

// The guide's lines agree with resultmap.txt column by column: the same numbers in the same
// order, the parameter and node of each, and the block of each sensitivity column; the names
// are unique within each table, as a data frame needs.
TEST(ColumnTable, EveryColumnOfBothTablesAsTheResultMapNumbersThem) {
  struct Case {
    const char* network;
    void (*build)();
    std::size_t steady, sensitivity;  // P + N and 4N + 2P + 1
  } cases[] = {
      {"the example", [] { build_example_network(); }, 18, 43},
      {"two nodes, one link",
       [] {
         clear_test_network();
         const std::vector<double> one{1, 2, 1};
         add_test_node("X", {{"beta", one}, {"delta", one}});
         add_test_node("Y_2", {{"beta", one}, {"delta", one}});
         add_test_link("X", '-', "Y_2", {{"alpha", one}, {"gamma", one}, {"eta", one}});
       },
       9, 23},
  };
  // The label resultmap.txt gives each kind of column, for a name without its prefix.
  const auto label_of = [](const std::string& kind, const std::string& name) -> std::string {
    if (kind == "steady state") return name + " (N";
    if (kind == "label") return "S[" + name + ",VarPar]";
    if (kind == "largest sensitivity") return "MaxSens";
    if (kind == "sensitivity") return "Value (S[" + name + ",VarPar])";
    if (kind == "start steady state" || kind == "end steady state") return "SS(" + name + ")";
    return name;  // parameters
  };
  const std::vector<std::pair<std::string, std::string>> prefixes = {
      {"label", "label_"},           {"largest sensitivity", ""},      {"sensitivity", "S_"},
      {"start parameter", "start_"}, {"start steady state", "start_"}, {"end parameter", "end_"},
      {"end steady state", "end_"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.network);
    ScratchDir dir;
    c.build();
    write_resultmap();
    run_program("mkdir RESULTS");
    ASSERT_EQ(write_column_table(), "");
    EXPECT_FALSE(file_exists("RESULTS/columns.tsv.part"));
    const std::string map = read_file("resultmap.txt");
    const std::vector<std::vector<std::string>> rows =
        tsv_rows("RESULTS/columns.tsv", "table\tcolumn\tname\tkind");
    ASSERT_EQ(rows.size(), c.steady + c.sensitivity);
    for (const char* table : {"1. SteadyState.dat", "2. Sensitivity.dat"}) {
      const std::string name = std::string(table).substr(3);
      const std::vector<std::pair<std::string, int>> mapped = map_columns(map, table);
      std::vector<std::vector<std::string>> mine;
      for (const auto& row : rows)
        if (row[0] == name) mine.push_back(row);
      ASSERT_EQ(mine.size(), mapped.size()) << name;
      std::vector<std::string> names;
      for (std::size_t k = 0; k < mine.size(); ++k) {
        SCOPED_TRACE(name + " " + mine[k][1] + " " + mine[k][2]);
        EXPECT_EQ(mine[k][1], std::to_string(mapped[k].second));
        std::string bare = mine[k][2];
        for (const auto& [kind, prefix] : prefixes)
          if (kind == mine[k][3] && name == "Sensitivity.dat") {
            ASSERT_EQ(bare.rfind(prefix, 0), 0u);
            bare = bare.substr(prefix.size());
          }
        const std::string label = label_of(mine[k][3], bare);
        EXPECT_EQ(mapped[k].first.rfind(label, 0), 0u) << mapped[k].first << " / " << label;
        EXPECT_EQ(std::find(names.begin(), names.end(), mine[k][2]), names.end());
        names.push_back(mine[k][2]);
      }
    }
  }
}

// A RESULTS that cannot hold the file: said, and no part file is left.
TEST(ColumnTable, AFileThatCannotBeWrittenIsSaid) {
  ScratchDir dir;
  build_example_network();
  EXPECT_EQ(write_column_table(),
            "RESULTS/columns.tsv cannot be written (No such file or directory)");
  EXPECT_FALSE(file_exists("RESULTS"));
}

}  // namespace
