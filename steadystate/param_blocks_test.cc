// make_param_blocks.sh: its text for the example network, and what the real
// awk makes of it (the enumeration and the split into one block per core).
#include "steadystate/param_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "network/columns.h"
#include "network/reader.h"
#include "network/tables.h"
#include "testing/expected_text.h"
#include "testing/helpers.h"
#include "testing/network_builder.h"

namespace {

// The block files the script left, as their numbers, in increasing order.
std::vector<int> block_numbers() {
  const std::string prefix = "ParameterBlock_CPU";
  std::vector<int> numbers;
  for (const std::string& name : list_dir("."))
    if (name.compare(0, prefix.size(), prefix) == 0 &&
        name.find_first_not_of("0123456789", prefix.size()) == std::string::npos)
      numbers.push_back(std::stoi(name.substr(prefix.size())));
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

std::string block(int k) { return read_file("ParameterBlock_CPU" + std::to_string(k)); }

// Writes and runs the script on `processes` processes; returns the lines of the blocks, block 1
// first: the enumeration. No whole copy of the sets is written.
std::vector<std::string> run_block_script(int processes = 3) {
  write_runfile_SSODE();
  const RunResult run = run_program("sh make_param_blocks.sh " + std::to_string(processes));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(file_exists("WholeParameterBlock"));
  std::string sets;
  for (int k : block_numbers())
    if (k <= number_of_CPUs) sets += block(k);
  return split_lines(sets);
}

// A value as the enumeration writes it ("%.9f").
std::string format_set_value(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.9f", value);
  return text;
}

// One node X whose beta takes the values of `range`; delta_X constant.
void build_one_varied_parameter(const std::vector<double>& range) {
  clear_test_network();
  add_test_node("X", {{"beta", range}, {"delta", {1, 2, 1}}});
}

TEST(ParamBlocksScript, ExampleNetworkGolden) {
  ScratchDir dir;
  build_example_network();
  write_runfile_SSODE();
  // The split in whole numbers: no line can fall behind the last block.
  EXPECT_EQ(read_file("make_param_blocks.sh"),
            expected_text("steadystate/testdata/make_param_blocks.sh.expected"));
}

TEST(ParamBlocksScript, ExampleNetworkEnumeration) {
  ScratchDir dir;
  build_example_network();
  const std::vector<std::string> lines = run_block_script();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0],
            " 1.000000000 1.000000000 1.000000000 0.001000000 0.001000000 0.001000000 "
            "1.000000000 1.000000000 1.000000000 1.000000000 1.000000000 1.000000000 "
            "1.000000000 1.000000000 1.000000000 ");
  const char* const beta_a[] = {"0.001000000", "0.002000000", "0.004000000", "0.008000000",
                                "0.016000000", "0.032000000", "0.064000000"};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::vector<std::string> fields = split_fields(lines[i]);
    ASSERT_EQ(fields.size(), 15u);
    EXPECT_EQ(fields[3], beta_a[i]);
  }
  EXPECT_EQ(block_numbers(), std::vector<int>{1});
}

struct ValuesCase {
  std::vector<double> range;
  std::vector<std::string> values;
};

TEST(ParamBlocksScript, GeometricValuesUpToStop) {
  const ValuesCase cases[] = {
      {{1, 2, 8}, {"1.000000000", "2.000000000", "4.000000000", "8.000000000"}},
      {{1, 2, 7.9}, {"1.000000000", "2.000000000", "4.000000000"}},
      // 0.1*3*3 is 0.9000000000000001 in double precision, just above the stop.
      {{0.1, 3, 0.9}, {"0.100000000", "0.300000000", "0.900000000"}},
      // Announced as 5 and 7 values; the rounded last products lie above the stop.
      {{0.1, 3, 8.1}, {"0.100000000", "0.300000000", "0.900000000", "2.700000000", "8.100000000"}},
      {{0.001, 3, 0.729},
       {"0.001000000", "0.003000000", "0.009000000", "0.027000000", "0.081000000", "0.243000000",
        "0.729000000"}},
      {{1, 5, 125}, {"1.000000000", "5.000000000", "25.000000000", "125.000000000"}},
      // The script holds 0.123457 and 0.987654: 0.123457*8 is above the stop, although
      // 0.1234567*8 is below 0.9876543.
      {{0.1234567, 2, 0.9876543}, {"0.123457000", "0.246914000", "0.493828000"}},
  };
  for (const ValuesCase& c : cases) {
    SCOPED_TRACE(c.range[0]);
    SCOPED_TRACE(c.range[2]);
    ScratchDir dir;
    build_one_varied_parameter(c.range);
    std::vector<std::string> values;
    for (const std::string& line : run_block_script()) values.push_back(split_fields(line).at(0));
    EXPECT_EQ(values, c.values);
    // The count the module checks and the size estimate start from is the loop's own.
    EXPECT_EQ(screened_value_count(c.range), static_cast<double>(values.size()));
  }
}

TEST(ParamBlocksScript, NothingVariedGivesOneSetInBlockOne) {
  ScratchDir dir;
  build_example_network();
  v3_NODES_PARAMS[0][0] = {0.001, 2, 0.001};
  number_of_CPUs = 4;
  const std::vector<std::string> lines = run_block_script();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(split_fields(lines[0]).size(), 15u);
  EXPECT_EQ(block_numbers(), std::vector<int>{1});
}

// The first varied link parameter changes fastest, the last varied node
// parameter slowest; the columns stay in parameter column order.
TEST(ParamBlocksScript, LoopOrder) {
  ScratchDir dir;
  clear_test_network();
  add_test_node("A", {{"beta", {1, 2, 2}}, {"delta", {1, 3, 3}}});
  add_test_node("B", {{"beta", {4, 2, 4}}, {"delta", {1, 5, 5}}});
  add_test_link("A", '+', "B", {{"alpha", {1, 7, 7}}, {"gamma", {6, 2, 6}}, {"eta", {1, 11, 11}}});
  const std::vector<std::string> lines = run_block_script();
  // Slowest first: delta_B, delta_A, beta_A, eta_AaB, alpha_AaB.
  std::vector<std::string> expected;
  for (int delta_b : {1, 5})
    for (int delta_a : {1, 3})
      for (int beta_a : {1, 2})
        for (int eta : {1, 11})
          for (int alpha : {1, 7}) {
            // Column order: alpha, beta_A, beta_B, delta_A, delta_B, gamma, eta.
            std::string line;
            for (int v : {alpha, beta_a, 4, delta_a, delta_b, 6, eta})
              line += " " + std::to_string(v) + ".000000000";
            expected.push_back(line + " ");
          }
  EXPECT_EQ(lines, expected);
}

struct SplitCase {
  int sets;
  int cores;
  std::vector<int> sizes;  // lines of block 1, 2, ...
};

TEST(ParamBlocksScript, SplitPutsEverySetInExactlyOneBlock) {
  const SplitCase cases[] = {
      {7, 1, {7}},
      {7, 2, {3, 4}},
      {10, 3, {3, 3, 4}},
      {10, 4, {2, 3, 2, 3}},
      {20, 6, {3, 3, 4, 3, 3, 4}},
      {100, 7, {14, 14, 14, 15, 14, 14, 15}},
      // Counts for which fractional products leave the last set behind the last block.
      {15, 11, {1, 1, 2, 1, 1, 2, 1, 1, 2, 1, 2}},
      {61, 7, {8, 9, 9, 8, 9, 9, 9}},
      {49, 11, {4, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5}},
      {53, 19, {2, 3, 3, 3, 2, 3, 3, 3, 3, 2, 3, 3, 3, 3, 2, 3, 3, 3, 3}},
      // At least as many cores as sets: one set per block, no empty blocks.
      {5, 5, {1, 1, 1, 1, 1}},
      {3, 8, {1, 1, 1}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.sets) + " sets on " + std::to_string(c.cores) + " cores");
    ScratchDir dir;
    // Powers of two are exact; a stop halfway to the next one survives rounding.
    build_one_varied_parameter({1, 2, 1.5 * std::ldexp(1.0, c.sets - 1)});
    number_of_CPUs = c.cores;
    const std::vector<std::string> lines = run_block_script();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.sets));

    std::vector<int> expected_numbers;
    for (std::size_t k = 1; k <= c.sizes.size(); ++k) expected_numbers.push_back(k);
    EXPECT_EQ(block_numbers(), expected_numbers);

    std::vector<int> sizes;
    for (int k : block_numbers()) sizes.push_back(split_lines(block(k)).size());
    EXPECT_EQ(sizes, c.sizes);
    for (std::size_t n = 0; n < lines.size(); ++n)
      EXPECT_EQ(split_fields(lines[n]).at(0), format_set_value(std::ldexp(1.0, n))) << n;
  }
}

}  // namespace

// Blocks left from an earlier split are replaced; a file of the user that begins the same
// way, or a block number beyond this run's cores, stays as it is.
TEST(ParamBlocksScript, RemovesOnlyThisRunsBlocks) {
  ScratchDir dir;
  build_one_varied_parameter({1, 2, 2});
  number_of_CPUs = 4;
  const std::vector<std::vector<std::string>> kept = {
      {"ParameterBlock_CPU_mine", " 1 2 3\n"},
      {"ParameterBlock_CPU5", " 5 5\n"},
      {"ParameterBlock_CPU04", " 4 4\n"},
  };
  for (const auto& file : kept) write_file(file[0], file[1]);
  for (int k = 1; k <= 4; ++k) write_file("ParameterBlock_CPU" + std::to_string(k), "stale\n");
  ASSERT_EQ(run_block_script().size(), 2u);
  for (const auto& file : kept) EXPECT_EQ(read_file(file[0]), file[1]) << file[0];
  EXPECT_EQ(split_lines(block(1) + block(2)).size(), 2u);
  EXPECT_FALSE(file_exists("ParameterBlock_CPU3"));
  EXPECT_FALSE(file_exists("ParameterBlock_CPU4"));
}

// The blocks of the enumeration in one process: every block, byte for byte, and no other, whatever
// the number of processes that share the blocks, fewer than the blocks, as many, or more. The
// one process's script is kept as it was for each screen: four varied parameters of a node, of
// another node and of two links (1440 sets), with steps whose powers are not exact, on 1, 3, 7
// and 16 CPUs; five of 3, 5, 7, 11 and 13 values on 13 CPUs; 15 sets on 8 and on 20 CPUs; a
// single set on 4 CPUs.
TEST(ParamBlocksScript, BlocksOfTheScriptInOneProcess) {
  struct Case {
    const char* screen;
    int cpus;
  };
  const Case cases[] = {{"grid1", 1},  {"grid1", 3}, {"grid1", 7}, {"grid1", 16},
                        {"odd13", 13}, {"few8", 8},  {"few8", 20}, {"one4", 4}};
  for (const Case& c : cases) {
    const std::string stem = std::string("steadystate/testdata/blocks/") + c.screen;
    const std::string reference =
        stem + "_cpus" + std::to_string(c.cpus) + ".make_param_blocks_one_process.sh.reference";
    SCOPED_TRACE(reference);
    ScratchDir before;
    write_file("make_param_blocks.sh", expected_text(reference));
    ASSERT_EQ(run_program("sh make_param_blocks.sh").status, 0);
    const std::vector<int> numbers_before = block_numbers();
    std::vector<std::string> blocks_before;
    for (int k : numbers_before) blocks_before.push_back(block(k));
    ASSERT_FALSE(blocks_before.empty());
    for (int processes : {1, 2, 3, 5, c.cpus, c.cpus + 3}) {
      SCOPED_TRACE(std::to_string(processes) + " processes");
      ScratchDir now;
      write_file("screen.inp", expected_text(stem + ".inp"));
      reset_network_tables();
      ASSERT_FALSE(load_network("screen.inp").has_value());
      number_of_CPUs = c.cpus;
      run_block_script(processes);
      EXPECT_EQ(block_numbers(), numbers_before);
      std::vector<std::string> blocks_now;
      for (int k : block_numbers()) blocks_now.push_back(block(k));
      for (std::size_t k = 0; k < blocks_now.size() && k < blocks_before.size(); ++k)
        EXPECT_TRUE(blocks_now[k] == blocks_before[k]) << "block " << k + 1;
    }
  }
}

// The blocks are those the script it replaced wrote, which enumerated into one whole file and
// split that in a second pass (kept as it was for each screen: four varied parameters of a node,
// of another node and of two links, on 1, 3 and 16 CPUs; 15 sets on 8 CPUs): every block byte
// for byte, and no other.
TEST(ParamBlocksScript, BlocksOfTheScriptWithASplitPass) {
  for (const char* screen : {"grid1", "grid3", "grid16", "few8"}) {
    SCOPED_TRACE(screen);
    const std::string stem = std::string("steadystate/testdata/blocks/") + screen;
    ScratchDir before;
    write_file("make_param_blocks.sh",
               expected_text(stem + ".make_param_blocks_split.sh.reference"));
    ASSERT_EQ(run_program("sh make_param_blocks.sh").status, 0);
    std::vector<std::string> blocks_before;
    for (int k : block_numbers()) blocks_before.push_back(block(k));
    ScratchDir now;
    write_file("screen.inp", expected_text(stem + ".inp"));
    reset_network_tables();
    ASSERT_FALSE(load_network("screen.inp").has_value());
    std::vector<std::string> blocks_now;
    EXPECT_GT(run_block_script().size(), 10u);
    for (int k : block_numbers()) blocks_now.push_back(block(k));
    EXPECT_FALSE(blocks_before.empty());
    EXPECT_TRUE(blocks_now == blocks_before)
        << blocks_now.size() << " blocks, " << blocks_before.size() << " before";
  }
}

// A block streamed to standard output holds the bytes of its file, for every block of the
// screens above (one beyond the last is empty); the blocks written again for a resume are the
// files themselves. Neither way writes a block file or removes the list of unsettled sets, which
// the solvers of the other blocks are writing meanwhile; a user's file named like a block stays.
TEST(ParamBlocksScript, StreamedBlocksAreTheBlockFiles) {
  struct Case {
    const char* screen;
    int cpus;
  };
  const Case cases[] = {{"grid1", 3}, {"grid1", 16}, {"odd13", 13}, {"few8", 20}, {"one4", 4}};
  for (const Case& c : cases) {
    const std::string stem = std::string("steadystate/testdata/blocks/") + c.screen;
    SCOPED_TRACE(stem + " on " + std::to_string(c.cpus) + " CPUs");
    ScratchDir dir;
    write_file("screen.inp", expected_text(stem + ".inp"));
    reset_network_tables();
    ASSERT_FALSE(load_network("screen.inp").has_value());
    number_of_CPUs = c.cpus;
    run_block_script(2);
    std::vector<std::string> files(c.cpus + 1);
    for (int k : block_numbers()) files.at(k - 1) = block(k);
    run_program("rm -f ParameterBlock_CPU*");
    write_file("uncomplete_runs.par", "listed\n");
    write_file("ParameterBlock_CPU_mine", "mine\n");
    for (int k = 1; k <= c.cpus + 1; ++k) {
      const RunResult run = run_program(block_stream_command(std::to_string(k)));
      EXPECT_EQ(run.status, 0) << k;
      EXPECT_EQ(run.err, "") << k;
      EXPECT_TRUE(run.out == files[k - 1]) << "block " << k;
    }
    EXPECT_EQ(block_numbers(), std::vector<int>{});
    EXPECT_TRUE(write_streamed_blocks(c.cpus));
    for (int k = 1; k <= c.cpus; ++k) EXPECT_TRUE(block(k) == files[k - 1]) << "block " << k;
    EXPECT_EQ(read_file("uncomplete_runs.par"), "listed\n");
    EXPECT_EQ(read_file("ParameterBlock_CPU_mine"), "mine\n");
  }
}
