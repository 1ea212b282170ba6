// Every table of a whole run read as its users read it: with pandas (Debian's python3-pandas)
// and R's read.delim, without arguments but the separator, and the README's recipes for the
// two header-less tables run as the README writes them. The figures each reader prints are
// computed again here from the files' text, and held against the run: its rows, its nodes and
// parameters, what the console said.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testing/binary_test.h"
#include "testing/helpers.h"
#include "testing/result_tables.h"

namespace {

const std::string kSource = PELMARIN_SOURCE_DIR;
// Debian's Python, which has pandas whatever python3 comes first on PATH.
const std::string kPython = "/usr/bin/python3";

// A toggle switch (A, B: bistable where the repressions are strong) beside a ring of three
// repressions (C, D, E: oscillating where the first repression is steep): 54 conditions, some
// bistable, some oscillating, some both. N = 5 nodes, P = 25 parameters.
const char kToggleAndRing[] =
    "#comment_start#\nA toggle switch beside a ring of three repressions\n#comment_end#\n"
    "{\nA (beta[1:2:1];delta[1:2:1])\nB (beta[1:2:1];delta[1:2:1])\n"
    "C (beta[1:2:1];delta[0.5:2:1])\nD (beta[1:2:1];delta[1:2:1])\n"
    "E (beta[1:2:1];delta[1:2:1])\n}\n[\n"
    "A - B (alpha[1:3:9];gamma[1:2:1];eta[2:2:2])\nB - A (alpha[1:3:9];gamma[1:2:1];eta[2:2:2])\n"
    "C - D (alpha[10:2:10];gamma[1:2:1];eta[1:2:4])\n"
    "D - E (alpha[10:2:10];gamma[1:2:1];eta[4:2:4])\n"
    "E - C (alpha[10:2:10];gamma[1:2:1];eta[4:2:4])\n]\nCPUs = 2\n";
const std::size_t kNodes = 5, kParameters = 25;

// The lines of a table split at TABs, its header first.
std::vector<std::vector<std::string>> tab_lines(const std::string& path) {
  std::vector<std::vector<std::string>> lines;
  for (const std::string& line : split_lines(read_file(path))) {
    lines.emplace_back();
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      lines.back().push_back(line.substr(start, tab - start));
    lines.back().push_back(line.substr(start));
  }
  return lines;
}

double number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// What a reader printed: a table's name, then its figures.
std::map<std::string, std::vector<double>> figures_of(const std::string& out) {
  std::map<std::string, std::vector<double>> figures;
  for (const std::string& line : split_lines(out)) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    for (std::string word; words >> word;) figures[name].push_back(number(word));
  }
  return figures;
}

// The figures load_tables.py and load_tables.R print, from the files' text.
std::map<std::string, std::vector<double>> figures_from_text() {
  std::map<std::string, std::vector<double>> expected;
  const auto body = [](const std::vector<std::vector<std::string>>& lines) {
    return std::vector<std::vector<std::string>>(lines.begin() + 1, lines.end());
  };
  const auto shape = [](const std::vector<std::vector<std::string>>& lines) {
    return std::vector<double>{static_cast<double>(lines.size() - 1),
                               static_cast<double>(lines[0].size())};
  };
  {
    const auto lines = tab_lines("RESULTS/SteadyState_status.dat");
    std::vector<double> f = shape(lines);
    double rows = 0, oscillating = 0, settled = 0, no_reason = 0;
    for (const auto& l : body(lines)) {
      rows += number(l[0]);
      oscillating += l[1] == "oscillation";
      settled += l[1] == "settled";
      no_reason += l[2].empty();
    }
    f.insert(f.end(), {rows, oscillating, settled, no_reason});
    expected["status"] = f;
  }
  {
    const auto lines = tab_lines("RESULTS/SteadyState_states.dat");
    std::vector<double> f = shape(lines);
    double rows = 0, states = 0, values = 0, multistable = 0;
    for (const auto& l : body(lines)) {
      rows += number(l[0]);
      states += number(l[1]);
      multistable += l[1] == "2";
      for (std::size_t k = 2; k < l.size(); ++k) values += number(l[k]);
    }
    f.insert(f.end(), {rows, states, values, multistable});
    expected["states"] = f;
  }
  {
    const auto lines = tab_lines("RESULTS/Oscillations.dat");
    std::vector<double> f = shape(lines);
    double rows = 0, unmeasured = 0, periods = 0, ranges = 0, notes = 0;
    for (const auto& l : body(lines)) {
      rows += number(l[0]);
      if (std::isnan(number(l[1])))
        ++unmeasured;
      else
        periods += number(l[1]);
      for (std::size_t k = 2; k + 1 < l.size(); ++k)
        if (!std::isnan(number(l[k]))) ranges += number(l[k]);
      notes += !l.back().empty();
    }
    f.insert(f.end(), {rows, unmeasured, periods, ranges, notes});
    expected["oscillations"] = f;
  }
  {
    const auto lines = tab_lines("RESULTS/columns.tsv");
    std::vector<double> f = shape(lines);
    double steady = 0, sensitivity = 0, columns = 0;
    std::set<std::string> names;
    for (const auto& l : body(lines)) {
      steady += l[0] == "SteadyState.dat";
      sensitivity += l[0] == "Sensitivity.dat";
      columns += number(l[1]);
      names.insert(l[2]);
    }
    f.insert(f.end(), {steady, sensitivity, columns, static_cast<double>(names.size())});
    expected["columns"] = f;
  }
  for (const char* name : {"GlobalSensitivity", "GlobalSensitivity_pairs"}) {
    const auto lines = tab_lines(std::string("RESULTS/") + name + ".dat");
    std::vector<double> f = shape(lines);
    double sum = 0, nan = 0;
    for (const auto& l : body(lines)) {
      if (std::isnan(number(l.back())))
        ++nan;
      else
        sum += number(l.back());
    }
    f.insert(f.end(), {sum, nan});
    expected[name] = f;
  }
  return expected;
}

void expect_same_figures(const std::map<std::string, std::vector<double>>& read,
                         const std::map<std::string, std::vector<double>>& expected,
                         const std::string& reader) {
  for (const auto& [table, figures] : expected) {
    SCOPED_TRACE(reader + ": " + table);
    ASSERT_EQ(read.count(table), 1u);
    const std::vector<double>& got = read.at(table);
    ASSERT_EQ(got.size(), figures.size());
    for (std::size_t k = 0; k < figures.size(); ++k)
      EXPECT_NEAR(got[k], figures[k], 1e-8 * std::fabs(figures[k]) + 1e-9) << "figure " << k;
  }
}

// The indented code block of the README's section `section` that follows the line `intro`.
std::string readme_block(const std::string& section, const std::string& intro) {
  const std::vector<std::string> lines = split_lines(read_file(kSource + "/README.md"));
  std::size_t k = 0;
  while (k < lines.size() && lines[k] != "## " + section) ++k;
  while (k < lines.size() && lines[k] != intro) ++k;
  EXPECT_LT(k, lines.size()) << "no line \"" << intro << "\" in the README's \"" << section << "\"";
  std::string code;
  for (++k; k < lines.size() && (lines[k].empty() || lines[k].rfind("    ", 0) == 0); ++k)
    code += (lines[k].empty() ? "" : lines[k].substr(4)) + "\n";
  EXPECT_FALSE(code.empty()) << intro;
  return code;
}

class ReadingTheResults : public BinaryTest {
 protected:
  void SetUp() override {
    BinaryTest::SetUp();
    write_file("screen.inp", kToggleAndRing);
    run_ = pelmarin("screen.inp", "E\n");
    ASSERT_EQ(run_.status, 0) << run_.out << run_.err;
  }
  RunResult run_;
};

// Every table of RESULTS with a header loads with pandas and with R to its rows and columns:
// both readers give the figures the text holds, and the figures are the run's.
TEST_F(ReadingTheResults, EveryTableLoadsInPandasAndR) {
  const RunResult pandas = run_program(kPython + " " + kSource + "/tests/testdata/load_tables.py");
  ASSERT_EQ(pandas.status, 0) << pandas.err;
  const RunResult r = run_program("Rscript " + kSource + "/tests/testdata/load_tables.R");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto expected = figures_from_text();
  expect_same_figures(figures_of(pandas.out), expected, "pandas");
  expect_same_figures(figures_of(r.out), expected, "R");

  // The shapes are the run's: a status line per row of the table, numbered 1 … n; a column per
  // node in the states and two in the oscillations; the guide a line per column of both tables.
  const double rows = static_cast<double>(split_lines(read_file("RESULTS/SteadyState.dat")).size());
  EXPECT_EQ(rows, 54);
  EXPECT_EQ(expected.at("status"),
            (std::vector<double>{rows, 3, rows * (rows + 1) / 2, expected.at("status")[3], 0,
                                 expected.at("status")[5]}));
  EXPECT_EQ(expected.at("states")[1], 2 + kNodes);
  EXPECT_EQ(expected.at("oscillations")[1], 3 + 2 * kNodes);
  EXPECT_EQ(expected.at("columns")[0], (kParameters + kNodes) + (4 * kNodes + 2 * kParameters + 1));
  EXPECT_EQ(expected.at("columns")[2], kParameters + kNodes);
  EXPECT_EQ(expected.at("columns")[5], expected.at("columns")[0]) << "names unique within a table";
  // Every oscillating row has its line; the multistable rows are the console's.
  const double oscillating = expected.at("status")[3];
  EXPECT_GT(oscillating, 0);
  EXPECT_EQ(expected.at("oscillations")[0], oscillating);
  const double multistable = expected.at("states")[5];
  EXPECT_GT(multistable, 0);
  std::ostringstream line;
  line << "Steady states: " << multistable << " conditions with two or more stable states, "
       << oscillating << " oscillating";
  EXPECT_NE(run_.out.find(line.str()), std::string::npos) << run_.out;
  // A row's states are the search's: its first is the table's row where the row is settled or
  // solved again, and each value is the table's text.
  const std::vector<std::string> table = split_lines(read_file("RESULTS/SteadyState.dat"));
  const std::vector<std::string> status = status_words();
  for (const std::vector<std::string>& state : tsv_rows("RESULTS/SteadyState_states.dat")) {
    const std::size_t row = std::stoul(state[0]);
    ASSERT_LE(row, table.size());
    if (state[1] != "1" || status[row - 1].rfind("solved-again", 0) != 0) continue;
    const std::vector<std::string> fields = split_fields(table[row - 1]);
    for (std::size_t x = 0; x < kNodes; ++x)
      EXPECT_EQ(number(state[2 + x]), number(fields[kParameters + x])) << "row " << row;
  }
}

// The README's two recipes, taken from the README as it is, on the run: their data frames have
// a row per condition and a column per field, the states counted and the periods joined.
TEST_F(ReadingTheResults, RecipesAsWritten) {
  const std::string section = "Reading the results in R and Python";
  const std::vector<std::string> table = split_lines(read_file("RESULTS/SteadyState.dat"));
  const std::vector<std::string> first = split_fields(table[0]);
  const double sensitivity_rows =
      static_cast<double>(split_lines(read_file("RESULTS/Sensitivity.dat")).size());
  const double states = static_cast<double>(tsv_rows("RESULTS/SteadyState_states.dat").size());
  double measured = 0;
  for (const std::vector<std::string>& cycle : tsv_rows("RESULTS/Oscillations.dat"))
    measured += cycle.back().empty();
  ASSERT_GT(measured, 0);
  // rows; columns (the parameters and nodes, row, status, reason, period, stable_states); the
  // sensitivity table's rows and columns; the stable states; the periods; E of the first row
  const std::vector<double> expected = {static_cast<double>(table.size()),
                                        kParameters + kNodes + 5.0,
                                        sensitivity_rows,
                                        4.0 * kNodes + 2 * kParameters + 1,
                                        states,
                                        measured,
                                        number(first[kParameters + kNodes - 1])};

  write_file("recipe.R", readme_block(section, "In R:") +
                             "steady <- steady[order(steady$row), ]\n"
                             "cat(nrow(steady), ncol(steady), nrow(sensitivity), "
                             "ncol(sensitivity), sum(steady$stable_states), "
                             "sum(!is.na(steady$period)), sprintf('%.10g', steady$E[1]), '\\n')\n");
  const RunResult r = run_program("Rscript recipe.R");
  ASSERT_EQ(r.status, 0) << r.err << read_file("recipe.R");
  write_file("recipe.py", readme_block(section, "In Python:") +
                              "steady = steady.sort_values('row')\n"
                              "print(len(steady), len(steady.columns), len(sensitivity), "
                              "len(sensitivity.columns), steady.stable_states.sum(), "
                              "steady.period.notna().sum(), '%.10g' % steady.E.iloc[0])\n");
  const RunResult python = run_program(kPython + " recipe.py");
  ASSERT_EQ(python.status, 0) << python.err << read_file("recipe.py");
  for (const RunResult* reader : {&r, &python}) {
    std::istringstream words(reader->out);
    std::vector<double> got;
    for (std::string word; words >> word;) got.push_back(number(word));
    EXPECT_EQ(got, expected) << reader->out;
  }
}

// A number as the page writes it: "1,234" is 1234.
long long page_number(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (c != ',') digits += c;
  return std::stoll(digits);
}

// One definition of oscillating: the rows whose status is oscillation, the lines of
// RESULTS/Oscillations.dat (each of those rows once, a measured period or NaN and a note), the
// console's count and the page's two counts agree, on a ring of three repressions (hundreds of
// oscillating rows, every period measured) and on a feed-forward loop whose repression closes
// two negative circuits (some cycles whose period the search cannot pin down).
class OneDefinitionOfOscillating : public BinaryTest {};

TEST_F(OneDefinitionOfOscillating, StatusConsoleTableAndPageCountTheSameRows) {
  struct Case {
    const char* network;
    const char* input;
    long long at_least;
  } cases[] = {
      {"a ring of three repressions",
       "{\nA (beta[1:2:1];delta[0.25:1.5:4.3])\nB (beta[1:2:1];delta[0.25:1.5:4.3])\n"
       "C (beta[1:2:1];delta[0.5:2:2])\n}\n[\nA - B (alpha[10:2:10];gamma[1:2:1];eta[2:2:4])\n"
       "B - C (alpha[10:2:10];gamma[1:2:1];eta[4:2:4])\n"
       "C - A (alpha[10:2:10];gamma[1:2:1];eta[4:2:4])\n]\nCPUs = 4\n",
       200},
      {"a feed-forward loop with feedback",
       "{\nA (beta[1:2:1];delta[0.1:3:0.9])\nB (beta[0.01:2:0.01];delta[0.1:3:0.3])\n"
       "C (beta[0.01:2:0.01];delta[0.1:2:0.1])\n}\n[\n"
       "A + B (alpha[9:3:27];gamma[0.5:2:0.5];eta[2:2:4])\n"
       "A + C (alpha[1:2:1];gamma[0.5:2:0.5];eta[2:2:2])\n"
       "B + C (alpha[4:2:4];gamma[0.5:2:0.5];eta[4:2:4])\n"
       "C - A (alpha[1:2:1];gamma[0.15:27:4.05];eta[3.375:2.25:7.59375])\n]\nCPUs = 4\n",
       30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.network);
    ScratchDir dir;
    write_file("screen.inp", c.input);
    const RunResult run = pelmarin("screen.inp", "E\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;

    std::set<long long> oscillating;
    const std::vector<std::string> status = status_words();
    for (std::size_t r = 0; r < status.size(); ++r)
      if (status[r].rfind("oscillation ", 0) == 0)
        oscillating.insert(static_cast<long long>(r + 1));
    EXPECT_GE(static_cast<long long>(oscillating.size()), c.at_least);

    std::set<long long> lines;
    long long unmeasured = 0;
    for (const std::vector<std::string>& cycle : tsv_rows("RESULTS/Oscillations.dat")) {
      SCOPED_TRACE(cycle[0]);
      EXPECT_TRUE(lines.insert(std::stoll(cycle[0])).second) << "a row twice";
      const bool measured = cycle.back().empty();
      unmeasured += !measured;
      for (std::size_t k = 1; k + 1 < cycle.size(); ++k) {
        const double value = number(cycle[k]);
        EXPECT_EQ(std::isnan(value), !measured) << cycle[k];
        if (measured) {
          EXPECT_GE(value, 0);
        }
      }
      if (!measured) {
        const std::set<std::string> reasons = {"damped", "no-steady-period", "integration-failed"};
        EXPECT_EQ(reasons.count(cycle.back()), 1u) << cycle.back();
      }
    }
    EXPECT_EQ(lines, oscillating);

    const std::smatch console = [&] {
      std::smatch m;
      std::regex_search(run.out, m,
                        std::regex("Steady states: \\d+ conditions with two or more stable "
                                   "states, (\\d+) oscillating(?: \\((\\d+) without a measured "
                                   "period\\))? \\("));
      return m;
    }();
    ASSERT_FALSE(console.empty()) << run.out;
    EXPECT_EQ(std::stoll(console[1]), static_cast<long long>(oscillating.size()));
    EXPECT_EQ(console[2].matched ? std::stoll(console[2]) : 0, unmeasured);

    const std::string page = read_file("RESULTS/report.html");
    std::smatch cell, sentence;
    ASSERT_TRUE(std::regex_search(
        page, cell,
        std::regex("<tr><td><code>oscillation</code></td><td class=\"number\">([0-9,]+)</td>")));
    EXPECT_EQ(page_number(cell[1]), static_cast<long long>(oscillating.size()));
    ASSERT_TRUE(std::regex_search(
        page, sentence,
        std::regex("([0-9,]+) oscillating(?: \\(([0-9,]+) without a measured period\\))?\\.")));
    EXPECT_EQ(page_number(sentence[1]), static_cast<long long>(oscillating.size()));
    EXPECT_EQ(sentence[2].matched ? page_number(sentence[2]) : 0, unmeasured);
  }
}

}  // namespace
