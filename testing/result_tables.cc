/*
 * Splits tab-separated tables into rows of text and reports malformed ones as GoogleTest failures.
 * tsv_rows does the reading; status_words and states_by_row build on it, each passing the header
 * it expects and checking the row numbers. The expectations are non-fatal, so reading goes on
 * after one has failed.
 */
#include "testing/result_tables.h"

#include <gtest/gtest.h>

#include "network/tables.h"
#include "testing/helpers.h"

namespace {

// Empty fields are kept, so the count can be compared with the header's: two adjacent tabs enclose
// an empty field, and an empty line gives one empty field.
std::vector<std::string> tab_split(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
    fields.push_back(line.substr(start, tab - start));
  fields.push_back(line.substr(start));
  return fields;
}

}  // namespace

std::vector<std::vector<std::string>> tsv_rows(const std::string& path, const std::string& header) {
  const std::vector<std::string> lines = split_lines(read_file(path));
  std::vector<std::vector<std::string>> rows;
  if (lines.empty()) {
    ADD_FAILURE() << path << " has no header";
    return rows;
  }
  if (!header.empty()) {
    EXPECT_EQ(lines[0], header) << path;
  }
  const std::size_t fields = tab_split(lines[0]).size();
  for (std::size_t k = 1; k < lines.size(); ++k) {
    rows.push_back(tab_split(lines[k]));
    EXPECT_EQ(rows.back().size(), fields) << path << " line " << k + 1 << ": " << lines[k];
  }
  return rows;
}

std::vector<std::string> status_words(const std::string& path) {
  std::vector<std::string> words;
  for (const std::vector<std::string>& row : tsv_rows(path, "row\tstatus\treason")) {
    // tsv_rows has already reported such a row; skipping it keeps the indexing below within
    // bounds.
    if (row.size() != 3) continue;
    EXPECT_EQ(row[0], std::to_string(words.size() + 1)) << path;
    words.push_back(row[2].empty() ? row[1] : row[1] + " " + row[2]);
  }
  return words;
}

std::vector<std::vector<std::vector<double>>> states_by_row(std::size_t rows) {
  // Starts with an empty list for each row, so a row without any line in the table still has its
  // place.
  std::vector<std::vector<std::vector<double>>> states(rows);
  std::size_t last = 0;
  std::string header = "row\tstate";
  for (const std::string& node : NODE_NAME) header += "\t" + node;
  for (const std::vector<std::string>& line : tsv_rows("RESULTS/SteadyState_states.dat", header)) {
    const std::size_t row = std::stoul(line.at(0));
    EXPECT_GE(row, last);
    EXPECT_LE(row, rows);
    if (row < 1 || row > rows) continue;
    last = row;
    // The states already stored give the number expected next: with two stored for this row, the
    // line must say 3.
    EXPECT_EQ(line.at(1), std::to_string(states[row - 1].size() + 1)) << "row " << row;
    std::vector<double> state;
    for (std::size_t k = 2; k < line.size(); ++k) state.push_back(std::stod(line[k]));
    states[row - 1].push_back(state);
  }
  return states;
}
