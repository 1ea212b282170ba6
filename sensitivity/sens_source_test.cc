#include "sensitivity/sens_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "testing/expected_text.h"
#include "testing/helpers.h"

namespace {

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// SENS.cc as the system writes it. The sort-command lines (344, 349, 351) sort on one field per
// key, as general numbers, in the C locale; line 287 also refuses an index at or above the
// number of parameters. Rows are read whole by read_row, and reading ends at the first token
// that is not a number.
std::string expected_sens_source() {
  return expected_text("sensitivity/testdata/SENS.cc.expected");
}

// Standard output writes a NaN as "nan" or "-nan" depending on its sign bit, which the
// arithmetic does not fix.
std::string without_nan_signs(const std::string& text) { return replace_all(text, "-nan", "nan"); }

// One compiled SENS for the whole suite; every case runs in its own directory below it.
class SensProgram : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new ScratchDir();
    write_SENS();
  }
  static void TearDownTestSuite() {
    delete scratch_;
    scratch_ = nullptr;
  }

  // Makes a fresh directory holding `files` (name, content) and runs "../SENS «args»" in it. A
  // program that reads for ever is stopped after a minute (status 124).
  static RunResult run_in(const std::string& dir,
                          const std::vector<std::vector<std::string>>& files,
                          const std::string& args, const std::string& program = "../SENS") {
    run_program("mkdir -p " + shell_quote(dir));
    for (const auto& file : files) write_file(dir + "/" + file[0], file[1]);
    return run_program("cd " + shell_quote(dir) + " && timeout 60 " + program + " " + args);
  }

  static ScratchDir* scratch_;
};

ScratchDir* SensProgram::scratch_ = nullptr;

TEST_F(SensProgram, WritesTheSourceAndCompilesIt) {
  const std::string source = read_file("SENS.cc");
  EXPECT_EQ(source, expected_sens_source());
  EXPECT_EQ(split_lines(source).size(), 831u);
  EXPECT_EQ(source.find('\\'), std::string::npos);
  EXPECT_TRUE(file_exists("SENS"));
}

struct SensCase {
  const char* name;
  const char* table;   // table.dat; nullptr: no such file
  const char* ranges;  // ranges.par: P starts, P steps, P stops
  const char* args;
  int status;
  const char* out;
  const char* err;
  const char* sorted;  // the sorted table left in the directory; "" when none is written
};

const SensCase kSensCases[] = {
    {"TwoParametersTwoNodes_EqualSteadyStateGivesZero", " 0.001 1 \t  0.5 2\n 0.002 1 \t  0.5 3\n",
     "0.001 1 2 2 0.002 1\n", "ranges.par table.dat 0", 0,
     " S[0,0] S[1,0]\t 0.584963\t 0 0.584963\t 0.001 1\t 0.5 2\t 0.002 1\t 0.5 3\n", "", ""},
    {"ZeroSteadyStates_NanInfinityAndTheFloorOfTheMaximum",
     " 1 \t  0 0 5\n 2 \t  0 3 0\n 4 \t  0 0 0\n", "1 2 4\n", "ranges.par table.dat 0", 0,
     " S[0,0] S[1,0] S[2,0]\t inf\t nan inf -inf\t 1\t 0 0 5\t 2\t 0 3 0\n"
     " S[0,0] S[1,0] S[2,0]\t -1e+10\t nan -inf nan\t 2\t 0 3 0\t 4\t 0 0 0\n",
     "", ""},
    // Sorted on parameter 1, then 0: the pair (2 1) -> (1 2) decreases and gives no line.
    {"DecreasingPairAtAGroupBoundary", " 2 2 \t  16\n 1 2 \t  2\n 2 1 \t  4\n 1 1 \t  1\n",
     "1 1 2 2 2 2\n", "ranges.par table.dat 0", 0,
     " S[0,0]\t 2\t 2\t 1 1\t 1\t 2 1\t 4\n S[0,0]\t 3\t 3\t 1 2\t 2\t 2 2\t 16\n", "", ""},
    {"EqualPairsOfAConstantParameter", " 2 3 \t  2\n 1 3 \t  1\n", "1 3 2 2 2 3\n",
     "ranges.par table.dat 1", 0, "", "", ""},
    {"SingleRow", " 1 \t  2\n", "1 2 2\n", "ranges.par table.dat 0", 0, "", "", ""},
    {"TooFewArguments", " 1 \t  2\n", "1 2 2\n", "ranges.par table.dat", 1,
     "\n Data bello ! \n\n\n ciaociao Dovrel \n", "", ""},
    {"NegativeIndex", " 1 \t  2\n 2 \t  4\n", "1 2 2\n", "ranges.par table.dat -1", 123, "",
     " Screened-Parameter larger than 0, it's the index of the varied parameters ! Cannot be "
     "negative.  \n",
     ""},
    {"IndexAtTheNumberOfParameters", " 1 1 \t  2\n 2 1 \t  4\n", "1 1 2 2 2 1\n",
     "ranges.par table.dat 2", 123, "",
     " Screened-Parameter too large, it's the index of the varied parameters ! Must be smaller "
     "than the number of parameters : 2\n",
     ""},
    {"MissingTable", nullptr, "1 2 2\n", "ranges.par missing.dat 0", 123, "",
     " WARNING ! Could not open file : missing.dat\n", ""},
    {"EmptyFirstLine", "\n 1 \t  2\n 2 \t  4\n", "1 2 2\n", "ranges.par table.dat 0", 123, "",
     " WARNING ! Wrong first line in file : table.dat\n", ""},
    {"EmptyTable", "", "1 2 2\n", "ranges.par table.dat 0", 123, "",
     " WARNING ! Wrong first line in file : table.dat\n", ""},
    {"IndexTextWithAFraction", " 1 1 1 \t  1\n 1 1 2 \t  2\n", "1 1 1 2 2 2 1 1 2\n",
     "ranges.par table.dat 2.0", 0, " S[0,2]\t 1\t 1\t 1 1 1\t 1\t 1 1 2\t 2\n", "", ""},
    {"NegativeFractionTruncatesToZero", " 2 \t  2\n 1 \t  1\n", "1 2 2\n",
     "ranges.par table.dat -0.5", 0, " S[0,0]\t 1\t 1\t 1\t 1\t 2\t 2\n", "", ""},
    // Reading ends at the first token that is not a number; complete rows are kept. A row of
    // words sorts before every number, a word among numbers stays in its row.
    {"WordInTheLastRow", " 1 \t  2\n 2 \t  4\n 4 \t  notes\n", "1 2 4\n", "ranges.par table.dat 0",
     0, " S[0,0]\t 1\t 1\t 1\t 2\t 2\t 4\n",
     " WARNING ! Reading stopped at a token that is not a number in file : table.dat\n"
     " WARNING ! 1 numbers left over after the last complete row in file : table.dat\n",
     "tmp_Results_Parameters_SteadyState_sorted_par0.dat"},
    {"LastLineOfWordsSortsFirst", " 1 \t  2\n 2 \t  4\nnotes\n", "1 2 2\n",
     "ranges.par table.dat 0", 0, "",
     " WARNING ! Reading stopped at a token that is not a number in file : table.dat\n",
     "tmp_Results_Parameters_SteadyState_sorted_par0.dat"},
    {"ShortLastRow", " 1 \t  2\n 2 \t  4\n 4 \t\n", "1 2 4\n", "ranges.par table.dat 0", 0,
     " S[0,0]\t 1\t 1\t 1\t 2\t 2\t 4\n",
     " WARNING ! 1 numbers left over after the last complete row in file : table.dat\n",
     "tmp_Results_Parameters_SteadyState_sorted_par0.dat"},
    {"ValuesRoundedToSixDigits", " 0.001953125 \t  1.23456789\n 0.00390625 \t  2.46913578\n",
     "0.001953125 2 0.00390625\n", "ranges.par table.dat 0", 0,
     " S[0,0]\t 1\t 1\t 0.00195312\t 1.23457\t 0.00390625\t 2.46914\n", "", ""},
};

TEST_F(SensProgram, FixtureTables) {
  int number = 0;
  for (const SensCase& c : kSensCases) {
    SCOPED_TRACE(c.name);
    const std::string dir = scratch_->path() + "/case" + std::to_string(number++);
    std::vector<std::vector<std::string>> files{{"ranges.par", c.ranges}};
    if (c.table != nullptr) files.push_back({"table.dat", c.table});
    const RunResult result = run_in(dir, files, c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(without_nan_signs(result.out), c.out);
    EXPECT_EQ(result.err, c.err);
    std::vector<std::string> sorted;
    for (const std::string& name : list_dir(dir))
      if (name.rfind("tmp_", 0) == 0) sorted.push_back(name);
    EXPECT_EQ(sorted, std::string(c.sorted).empty() ? std::vector<std::string>{}
                                                    : std::vector<std::string>{c.sorted});
  }
}

// A sampled design's pairs: for each point its rows A and AB_i, the smaller value first, in the
// order of the points; rows that share the other parameter but belong to other points (B and
// AB_1 of point 1) give no line, as they would in the sort of a grid. A pairs file that does
// not describe the table is refused.
TEST_F(SensProgram, PairsOfASampledDesign) {
  const std::string table =
      " 1 10 \t  2\n 4 20 \t  5\n 4 10 \t  8\n 1 20 \t  3\n"
      " 8 30 \t  16\n 2 40 \t  1\n 2 30 \t  4\n 8 40 \t  7\n";
  const std::string pairs = "1 -1\n1 -2\n1 0\n1 1\n2 -1\n2 -2\n2 0\n2 1\n";
  const std::string ranges = "1 10\n2 2\n8 40\n";
  const RunResult run = run_in(scratch_->path() + "/sampled",
                               {{"ranges.par", ranges}, {"table.dat", table}, {"pairs.par", pairs}},
                               "ranges.par table.dat 0,1 1 record.txt pairs.par");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            " S[0,0]\t 1\t 1\t 1 10\t 2\t 4 10\t 8\n"
            " S[0,0]\t 1\t 1\t 2 30\t 4\t 8 30\t 16\n"
            " S[0,1]\t 0.584963\t 0.584963\t 1 10\t 2\t 1 20\t 3\n"
            " S[0,1]\t -2.87358\t -2.87358\t 8 30\t 16\t 8 40\t 7\n");
  EXPECT_EQ(run.err, "");
  const RunResult short_pairs =
      run_in(scratch_->path() + "/sampled_short",
             {{"ranges.par", ranges}, {"table.dat", table}, {"pairs.par", "1 -1\n1 -2\n1 0\n"}},
             "ranges.par table.dat 0 1 record.txt pairs.par");
  EXPECT_EQ(short_pairs.status, 123);
  EXPECT_EQ(short_pairs.out, "");
  EXPECT_EQ(short_pairs.err,
            " WARNING ! The rows of file table.dat are not those of the pairs in file : "
            "pairs.par\n");
}

// A screen whose values differ in length and notation (1 … 16, 1e-05 … 0.00032): as text they
// would sort 1, 16, 2 and 0.00016 before 1e-05. Every sensitivity must come from two neighbours
// of the screen: the same values of the other parameters, one step apart in its own.
TEST_F(SensProgram, PairsNeighboursOfTheScreen) {
  const std::vector<double> beta_a{1, 2, 4, 8, 16};
  const std::vector<double> beta_b{1e-05, 2e-05, 4e-05, 8e-05, 0.00016, 0.00032};
  std::string table;
  // Rows in an order that no sort key agrees with; the middle parameter is constant.
  for (std::size_t i = beta_a.size(); i-- > 0;) {
    for (std::size_t j = 0; j < beta_b.size(); ++j) {
      const std::size_t b = (j * 5 + i) % beta_b.size();
      char line[200];
      std::snprintf(line, sizeof line, " %.9g %.9g %.9g \t  %.9g %.9g\n", beta_a[i], 1.0, beta_b[b],
                    1 + beta_a[i] * 3, 0.5 + 1000 * beta_b[b] * (i + 1));
      table += line;
    }
  }
  const std::string ranges = "1 1 1e-05\n2 2 2\n16 1 0.00032\n";

  const struct {
    const char* index;
    int p;
    std::size_t pairs;  // groups of the other parameter times steps of this one
  } kParameters[] = {{"0", 0, 6 * 4}, {"2", 2, 5 * 5}};
  for (const auto& parameter : kParameters) {
    SCOPED_TRACE(parameter.index);
    const std::string dir = scratch_->path() + "/screen" + parameter.index;
    const RunResult result = run_in(dir, {{"ranges.par", ranges}, {"table.dat", table}},
                                    std::string("ranges.par table.dat ") + parameter.index);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = split_lines(result.out);
    EXPECT_EQ(lines.size(), parameter.pairs);
    std::set<std::string> starts;
    for (const std::string& line : lines) {
      SCOPED_TRACE(line);
      const std::vector<std::string> fields = split_fields(line);
      ASSERT_EQ(fields.size(), 4u * 2 + 2 * 3 + 1);
      // Block 4 is fields 6 … 8, block 6 fields 11 … 13 (1-based).
      std::string start_condition;
      for (int q = 0; q < 3; ++q) {
        const double start = std::stod(fields[5 + q]);
        const double end = std::stod(fields[10 + q]);
        start_condition += fields[5 + q] + " ";
        if (q == parameter.p)
          EXPECT_NEAR(end / start, 2.0, 1e-9) << "parameter " << q;
        else
          EXPECT_EQ(end, start) << "parameter " << q;
      }
      starts.insert(start_condition);
    }
    EXPECT_EQ(starts.size(), lines.size());
  }
}

// A table of the steady-state format: every combination of the varied parameters' values (P
// parameters, the varied ones at `varied` with `counts` values each, 1e-05 notation among
// them), N node values from a random draw, a tenth of the rows all zero so that sensitivities
// are NaN or infinite; rows in enumeration order, or shuffled.
std::string grid_table(const std::vector<int>& varied, const std::vector<int>& counts,
                       bool shuffled, std::mt19937& random) {
  const int parameters = 6, nodes = 3;
  std::vector<std::vector<double>> rows(1, std::vector<double>(parameters, 0.5));
  for (std::size_t v = 0; v < varied.size(); ++v) {
    std::vector<std::vector<double>> grown;
    for (const std::vector<double>& row : rows)
      for (int i = 0; i < counts[v]; ++i) {
        std::vector<double> next = row;
        next[varied[v]] = (v == 1 ? 1e-05 : 0.1) * std::pow(1.7, i);
        grown.push_back(next);
      }
    rows = grown;
  }
  std::uniform_real_distribution<double> value(0, 3);
  std::string table;
  std::vector<std::string> lines;
  for (const std::vector<double>& row : rows) {
    std::string line;
    char number[64];
    for (double v : row) {
      std::snprintf(number, sizeof number, " %.9g", v);
      line += number;
    }
    line += " \t ";
    const bool zero = value(random) < 0.3;
    for (int k = 0; k < nodes; ++k) {
      std::snprintf(number, sizeof number, " %.9g", zero ? 0.0 : std::exp(value(random)) - 1);
      line += number;
    }
    lines.push_back(line + "\n");
  }
  if (shuffled) std::shuffle(lines.begin(), lines.end(), random);
  for (const std::string& line : lines) table += line;
  return table;
}

// The lines of the replaced program whose two rows hold the same other varied parameters: it
// also paired rows of two groups whose own parameter happened to rise between them (rows read
// across a split line), which differ in more than one parameter and are no elementary effect.
std::string paired_on_the_others(const std::string& out, std::size_t index,
                                 const std::vector<std::size_t>& varied) {
  std::string kept;
  for (const std::string& line : split_lines(out)) {
    std::vector<std::string> blocks;
    for (std::size_t from = 0;;) {
      const std::size_t tab = line.find('\t', from);
      blocks.push_back(line.substr(from, tab - from));
      if (tab == std::string::npos) break;
      from = tab + 1;
    }
    const std::vector<std::string> curr = split_fields(blocks.at(3)),
                                   next = split_fields(blocks.at(5));
    bool same = true;
    for (std::size_t k : varied) same = same && (k == index || curr.at(k) == next.at(k));
    if (same) kept += line + "\n";
  }
  return kept;
}

// Output that cannot be written (a full disk) ends the run with a warning, before the record
// of the index: nothing says the table was written.
TEST_F(SensProgram, OutputThatCannotBeWrittenIsNotRecorded) {
  const std::string dir = scratch_->path() + "/full";
  const RunResult run =
      run_in(dir, {{"ranges.par", "1 2 4\n"}, {"table.dat", " 1 \t  2\n 2 \t  4\n 4 \t  8\n"}},
             "ranges.par table.dat 0,0 1 ends > /dev/full");
  EXPECT_EQ(run.status, 124);
  EXPECT_EQ(run.err,
            " WARNING ! Could not write every line of index 0 to the output (is the disk full?)\n");
  EXPECT_FALSE(file_exists(dir + "/ends"));
}

// The program writes what the program it replaced wrote, which sorted every table with sort(1)
// and read the sorted copy back (kept as it was), but for the pairs of rows that differ in
// another varied parameter, which it no longer writes: the same output and messages for every
// index, on grids in order and shuffled, on tables that are no grid (rows missing, a row
// twice, keys equal in value but not in text, a word, a split row), on a table without its last
// line end and one with a blank line, with 1, 3 and 8 threads,
// compiled as a small screen's and as a large screen's program is (without and with
// optimisation); and all the indexes in one run, the output of the runs one after the other.
TEST_F(SensProgram, WritesWhatTheSortingProgramWrote) {
  const std::string before = scratch_->path() + "/before";
  run_program("mkdir -p " + shell_quote(before));
  write_file(before + "/SENS.cc", expected_text("sensitivity/testdata/SENS_sorting.cc.reference"));
  ASSERT_EQ(run_program("cd " + shell_quote(before) + " && g++ SENS.cc -o SENS").status, 0);
  const std::string optimised = scratch_->path() + "/optimised";
  run_program("mkdir -p " + shell_quote(optimised));
  write_file(optimised + "/SENS.cc", read_file(scratch_->path() + "/SENS.cc"));
  ASSERT_EQ(
      run_program("cd " + shell_quote(optimised) + " && " + sens_compile_command(true)).status, 0);
  std::mt19937 random(20261221);
  const std::string ranges =
      "0.5 0.1 0.5 1e-05 0.5 0.1\n2 1.7 2 1.7 2 1.7\n0.5 3 0.5 0.0003 0.5 2\n";
  std::vector<std::pair<std::string, std::string>> tables = {
      {"grid in order", grid_table({5, 3, 1}, {20, 21, 19}, false, random)},
      {"grid shuffled", grid_table({5, 3, 1}, {7, 6, 5}, true, random)},
  };
  std::vector<std::string> lines = split_lines(grid_table({5, 3, 1}, {7, 6, 5}, true, random));
  auto table_of = [](const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows) text += row + "\n";
    return text;
  };
  tables.push_back({"rows missing", table_of({lines.begin() + 10, lines.end() - 7})});
  std::vector<std::string> twice = lines;
  twice.push_back(lines[17]);
  tables.push_back({"a row twice", table_of(twice)});
  std::vector<std::string> respelled = lines;
  respelled[3].replace(0, respelled[3].find(' ', 1), " 5e-1");
  tables.push_back({"a value spelled otherwise", table_of(respelled)});
  std::vector<std::string> worded = lines;
  worded[30] += " notes";
  tables.push_back({"a word", table_of(worded)});
  std::vector<std::string> split = lines;
  split[12].replace(split[12].find('\t'), 1, "\n");
  tables.push_back({"a split row", table_of(split)});
  // Each piece's lines are counted before they are read into their place: a last line without
  // its line end is a row, a blank line is none.
  const std::string whole = table_of(lines);
  tables.push_back({"no line end at the end", whole.substr(0, whole.size() - 1)});
  std::vector<std::string> blank = lines;
  blank.insert(blank.begin() + 21, "");
  tables.push_back({"a blank line", table_of(blank)});
  int number = 0;
  for (const auto& [name, table] : tables) {
    SCOPED_TRACE(name);
    // The runs of the indexes one after the other, and the record of their ends.
    std::string old_out, old_err, old_ends;
    for (const char* index : {"5", "3", "1", "0"}) {
      SCOPED_TRACE(index);
      const std::string old_dir = before + "/table" + std::to_string(number);
      run_program("mkdir -p " + shell_quote(old_dir));
      write_file(old_dir + "/ranges.par", ranges);
      write_file(old_dir + "/table.dat", table);
      RunResult old_run = run_program("cd " + shell_quote(old_dir) +
                                      " && timeout 60 ../SENS ranges.par table.dat " + index);
      ASSERT_EQ(old_run.status, 0);
      old_run.out = paired_on_the_others(old_run.out, std::stoul(index), {1, 3, 5});
      old_out += old_run.out;
      old_err += old_run.err;
      old_ends += std::string(index) + " " + std::to_string(old_out.size()) + "\n";
      for (const char* program : {"../SENS", "../optimised/SENS"})
        for (const char* threads : {"1", "3", "8"}) {
          const RunResult run =
              run_in(scratch_->path() + "/table" + std::to_string(number++),
                     {{"ranges.par", ranges}, {"table.dat", table}},
                     std::string("ranges.par table.dat ") + index + " " + threads, program);
          EXPECT_EQ(run.status, 0) << program << " " << threads;
          EXPECT_TRUE(run.out == old_run.out) << program << " " << threads;
          EXPECT_EQ(run.err, old_run.err) << program << " " << threads;
        }
    }
    // All four indexes in one run, its output appended to a file that holds a line already.
    for (const char* program : {"../SENS", "../optimised/SENS"})
      for (const char* threads : {"1", "3", "8"}) {
        const std::string dir = scratch_->path() + "/table" + std::to_string(number++);
        const RunResult run = run_in(dir, {{"ranges.par", ranges}, {"table.dat", table}},
                                     std::string("ranges.par table.dat 5,3,1,0 ") + threads +
                                         " ends >> out && printf 'x\\n' >> out",
                                     "printf 'first\\n' > out && " + std::string(program));
        EXPECT_EQ(run.status, 0) << program << " " << threads;
        EXPECT_TRUE(read_file(dir + "/out") == "first\n" + old_out + "x\n")
            << program << " " << threads;
        EXPECT_EQ(run.err, old_err) << program << " " << threads;
        std::string ends;
        for (const std::string& line : split_lines(old_ends)) {
          const std::size_t blank = line.find(' ');
          ends += line.substr(0, blank) + " " +
                  std::to_string(std::stoll(line.substr(blank + 1)) + 6) + "\n";
        }
        EXPECT_EQ(read_file(dir + "/ends"), ends) << program << " " << threads;
      }
  }
}

// A grid as the enumeration writes it: P = 6 parameters, the varied ones `varied` (columns,
// slowest first: the enumeration's order, not the columns') with `counts` values each, 1e-05
// notation among them, `nodes` node values per row from a random draw and, for about a third of
// the rows, all zero (a set that did not settle). The rows in `blocks` consecutive blocks,
// collected in the shell's order of their numbers (1, 10, 11, 2, …) as the solver's are.
std::string enumerated_grid(const std::vector<int>& varied, const std::vector<int>& counts,
                            int nodes, int blocks, std::mt19937& random) {
  std::vector<std::vector<double>> rows(1, std::vector<double>(6, 0.5));
  for (std::size_t v = 0; v < varied.size(); ++v) {
    std::vector<std::vector<double>> grown;
    for (const std::vector<double>& row : rows)
      for (int i = 0; i < counts[v]; ++i) {
        std::vector<double> next = row;
        next[varied[v]] = (varied[v] == 3 ? 1e-05 : 0.1) * std::pow(1.7, i);
        grown.push_back(next);
      }
    rows = grown;
  }
  std::uniform_real_distribution<double> value(0, 3);
  std::vector<std::string> lines;
  for (const std::vector<double>& row : rows) {
    std::string line;
    char number[64];
    for (double v : row) {
      std::snprintf(number, sizeof number, " %.9g", v);
      line += number;
    }
    line += " \t ";
    const bool zero = value(random) < 1.0;
    for (int k = 0; k < nodes; ++k) {
      std::snprintf(number, sizeof number, " %.9g", zero ? 0.0 : std::exp(value(random)) - 1);
      line += number;
    }
    lines.push_back(line + "\n");
  }
  std::vector<int> numbers;
  for (int b = 1; b <= blocks; ++b) numbers.push_back(b);
  std::sort(numbers.begin(), numbers.end(),
            [](int a, int b) { return std::to_string(a) < std::to_string(b); });
  std::string table;
  for (int b : numbers)
    for (std::size_t r = lines.size() * (b - 1) / blocks; r < lines.size() * b / blocks; ++r)
      table += lines[r];
  return table;
}

// On a whole grid the program reads the rows where they lie, a window of groups at a time, and
// writes what the sorting program wrote: one node, a toggle switch's two, four nodes; one, two
// and five values a parameter; the enumeration's order the columns', the reverse or another;
// its blocks collected in order or in the shell's order of their numbers; windows of one row,
// of a few groups and of the whole table, on tables of one segment and of several; 1, 3 and 8
// threads; every index in one run; compiled as the run compiles it and with the sanitizers.
TEST_F(SensProgram, WritesWhatTheSortingProgramWroteOnWholeGrids) {
  const std::string before = scratch_->path() + "/grids_before";
  run_program("mkdir -p " + shell_quote(before));
  write_file(before + "/SENS.cc", expected_text("sensitivity/testdata/SENS_sorting.cc.reference"));
  ASSERT_EQ(run_program("cd " + shell_quote(before) + " && g++ SENS.cc -o SENS").status, 0);
  // The program also as AddressSanitizer and UndefinedBehaviorSanitizer see it: a read past a
  // vector's end gives no other line, but ends that program.
  const std::string sanitized = scratch_->path() + "/grids_sanitized";
  run_program("mkdir -p " + shell_quote(sanitized));
  write_file(sanitized + "/SENS.cc", read_file(scratch_->path() + "/SENS.cc"));
  ASSERT_EQ(run_program("cd " + shell_quote(sanitized) +
                        " && g++ -O1 -fsanitize=address,undefined -fno-sanitize-recover=all "
                        "-pthread SENS.cc -o SENS")
                .status,
            0);
  // Columns 1, 3 and 5 are varied in the ranges; a table may hold one value of one of them.
  const std::string ranges =
      "0.5 0.1 0.5 1e-05 0.5 0.1\n2 1.7 2 1.7 2 1.7\n0.5 3 0.5 0.0003 0.5 2\n";
  const struct {
    const char* name;
    std::vector<int> varied, counts;
    int nodes, blocks;
    std::vector<const char*> windows = {"", "1", "7", "100000"};  // rows
  } kGrids[] = {
      {"one node, one parameter", {1, 3, 5}, {5, 1, 1}, 1, 1},
      {"toggle switch, columns' order", {1, 3, 5}, {2, 5, 1}, 2, 3},
      {"toggle switch, reversed", {5, 3, 1}, {5, 2, 1}, 2, 1},
      {"four nodes, another order", {3, 5, 1}, {5, 2, 5}, 4, 8},
      {"four nodes, blocks out of order", {5, 1, 3}, {5, 5, 2}, 4, 12},
      {"four nodes, larger", {1, 5, 3}, {9, 7, 6}, 4, 11},
      // Segments of 4096 rows, which the windows of parameters 3 and 5 pass over but for a few.
      {"two nodes, many segments", {1, 5, 3}, {30, 20, 40}, 2, 12, {"", "700", "5000"}},
  };
  std::mt19937 random(20270105);
  int number = 0;
  for (const auto& grid : kGrids) {
    SCOPED_TRACE(grid.name);
    const std::string table =
        enumerated_grid(grid.varied, grid.counts, grid.nodes, grid.blocks, random);
    std::string old_out, old_ends;
    for (const char* index : {"1", "3", "5"}) {
      const std::string dir = before + "/grid" + std::to_string(number++);
      run_program("mkdir -p " + shell_quote(dir));
      write_file(dir + "/ranges.par", ranges);
      write_file(dir + "/table.dat", table);
      const RunResult old_run =
          run_program("cd " + shell_quote(dir) + " && ../SENS ranges.par table.dat " + index);
      ASSERT_EQ(old_run.status, 0);
      ASSERT_EQ(old_run.err, "");
      old_out += paired_on_the_others(old_run.out, std::stoul(index), {1, 3, 5});
      old_ends += std::string(index) + " " + std::to_string(old_out.size()) + "\n";
    }
    ASSERT_NE(old_out, "");
    for (const char* program : {"../SENS", "../grids_sanitized/SENS"})
      for (const char* window : grid.windows)
        for (const char* threads : {"1", "3", "8"}) {
          SCOPED_TRACE(std::string(program) + ", window " + window + ", threads " + threads);
          const std::string dir = scratch_->path() + "/grid" + std::to_string(number++);
          const RunResult run =
              run_in(dir, {{"ranges.par", ranges}, {"table.dat", table}},
                     std::string("ranges.par table.dat 1,3,5 ") + threads + " ends",
                     std::string(*window ? "env PELMARIN_SENS_WINDOW_ROWS=" : "") + window + " " +
                         program);
          EXPECT_EQ(run.status, 0);
          EXPECT_TRUE(run.out == old_out);
          EXPECT_EQ(run.err, "");
          EXPECT_EQ(read_file(dir + "/ends"), old_ends);
        }
  }
}

// The peak resident size of the command (GNU time), in kB.
long peak_kilobytes(const std::string& command) {
  const RunResult run = run_program("/usr/bin/time -f '%M' sh -c " + shell_quote(command) +
                                    " 2>&1 >/dev/null | tail -n 1");
  return std::stol(run.out);
}

// A whole grid is not held: the program holds a window of its node values and of the table's
// pages, however large the table. The same rows shuffled are no enumeration: they are held whole
// and sorted, to the same lines.
TEST_F(SensProgram, HoldsAWindowOfAWholeGrid) {
  std::mt19937 random(5);
  const std::string table = enumerated_grid({5, 3, 1}, {64, 128, 128}, 1, 8, random);
  std::vector<std::string> lines = split_lines(table);
  std::shuffle(lines.begin(), lines.end(), random);
  std::string shuffled;
  for (const std::string& line : lines) shuffled += line + "\n";
  const std::string dir = scratch_->path() + "/held";
  run_program("mkdir -p " + shell_quote(dir));
  write_file(dir + "/ranges.par",
             "0.5 0.1 0.5 1e-05 0.5 0.1\n2 1.7 2 1.7 2 1.7\n0.5 3 0.5 1 0.5 9\n");
  write_file(dir + "/grid.dat", table);
  write_file(dir + "/shuffled.dat", shuffled);
  const std::string run = "cd " + shell_quote(dir) + " && ../SENS ranges.par ";
  const std::string grid_sum = run_program(run + "grid.dat 1,3,5 4 | md5sum").out;
  EXPECT_EQ(run_program(run + "shuffled.dat 1,3,5 4 | md5sum").out, grid_sum);
  // Windows of 2^16 rows: sixteen passes over the table for each index.
  const long in_place =
      peak_kilobytes("export PELMARIN_SENS_WINDOW_ROWS=65536 && " + run + "grid.dat 1,3,5 4");
  const long held = peak_kilobytes(run + "shuffled.dat 1,3,5 4");
  // 2^20 rows of 7 numbers are 56 MiB held; a window is a few.
  EXPECT_GT(held, 56 * 1024);
  EXPECT_LT(in_place, held / 3);
}

}  // namespace
