#include "pca/row_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "network/columns.h"
#include "pca/extract.h"
#include "testing/helpers.h"
#include "testing/network_builder.h"

namespace {

// The rows a PCA table made by the extraction's own scripts holds, each value read by strtod
// from its text; the row number is left out.
std::vector<std::vector<double>> rows_by_the_script(const std::string& script,
                                                    const std::string& table) {
  write_file(table, PCA_data_header_text());
  EXPECT_EQ(run_program("sh -c " + shell_quote(script)).status, 0);
  std::vector<std::vector<double>> rows;
  const std::vector<std::string> lines = split_lines(read_file(table));
  for (std::size_t l = 1; l < lines.size(); ++l) {
    const std::vector<std::string> fields = split_fields(lines[l]);
    std::vector<double> row;
    for (std::size_t f = 1; f < fields.size(); ++f)
      row.push_back(std::strtod(fields[f].c_str(), nullptr));
    rows.push_back(row);
  }
  return rows;
}

// The rows the stream gives, read back from its bytes.
std::vector<std::vector<double>> streamed_rows(const std::string& table, PCARows kind,
                                               std::size_t first, unsigned threads) {
  const int fd = open("stream.bin", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string fault;
  const long long count = stream_node_values(table, kind, first, 3, threads, fd, &fault);
  close(fd);
  EXPECT_EQ(fault, "");
  const std::string bytes = read_file("stream.bin");
  EXPECT_EQ(bytes.size(), static_cast<std::size_t>(count) * 3 * sizeof(double));
  std::vector<std::vector<double>> rows(bytes.size() / (3 * sizeof(double)),
                                        std::vector<double>(3));
  for (std::size_t r = 0; r < rows.size(); ++r)
    std::memcpy(rows[r].data(), bytes.data() + r * 3 * sizeof(double), 3 * sizeof(double));
  return rows;
}

// The stream keeps the rows the extraction's scripts keep, the same values in the same order,
// in tables of one part and of several parts a round, each part cut inside a run of any lines.
TEST(NodeValueStream, TheRowsAndValuesOfTheExtractionsScripts) {
  ScratchDir dir;
  build_example_network();
  run_program("mkdir RESULTS");
  const std::string params = " 1 1 1 0.001 0.001 0.001 1 1 1 0.1 1 1 1 1 1 \t ";
  const std::vector<std::string> steady_lines = {
      params + " 0.5 1.25 3e-07\n",
      params + " 0 0 0\n",
      params + " 0 -0 0.000\n",
      params + " 0 0 1e-300\n",
      params + " 1e+10 -2 7\n",
      params + " 0 0\n",
      "\n",
      params + " 0 0 0.1",
  };
  const std::vector<std::string> sensitivity_lines = {
      " S[0,1] S[1,1] S[2,1]\t 1\t 0.5 -0.25 1e-07\t" + params + "\n",
      " S[0,1] S[1,1] S[2,1]\t inf\t 0.5 -0.25 2\t" + params + "\n",  // inf before the values
      " S[0,1] S[1,1] S[2,1]\t 1\t 0.5 inf 2\n",
      " S[0,1] S[1,1] S[2,1]\t 1\t -nan 1 2\n",
      " S[0,1] S[1,1] S[2,1]\t 1\t 3.25 -infinity 2\n",
      " S[0,1] S[1,1] S[2,1]\t 1\t 123456 0.000123457 -7.5e-12\n",
  };
  std::mt19937 random(11);
  for (const auto& [lines, kind] : {std::pair{steady_lines, PCARows::kSteadyState},
                                    std::pair{sensitivity_lines, PCARows::kSensitivity}}) {
    const bool steady = kind == PCARows::kSteadyState;
    const std::string table = steady ? "RESULTS/SteadyState.dat" : "RESULTS/Sensitivity.dat";
    std::string small, large;
    for (const std::string& line : lines) small += line;
    while (large.size() < (3u << 20)) large += lines[random() % lines.size()];
    for (const std::string& text : {small, large}) {
      // The last line of `lines` may lack its line end: whole lines only inside the table.
      std::string whole = text;
      if (whole.back() != '\n') whole += '\n';
      write_file(table, whole);
      const auto by_script =
          steady ? rows_by_the_script(extract_PCA_data_ss_text(), "PCA_SteadyState.dat")
                 : rows_by_the_script(extract_PCA_data_sens_text(), "PCA_Sensitivity.dat");
      ASSERT_GT(by_script.size(), 0u);
      for (unsigned threads : {1u, 3u, 8u}) {
        SCOPED_TRACE(table + ", " + std::to_string(whole.size()) + " bytes, " +
                     std::to_string(threads) + " threads");
        const auto streamed =
            streamed_rows(table, kind, steady ? parameter_count() + 1 : 5, threads);
        ASSERT_EQ(streamed.size(), by_script.size());
        // A value the script's row lacks (awk prints an empty field) is no number.
        for (std::size_t r = 0; r < streamed.size(); ++r)
          for (std::size_t c = 0; c < 3; ++c)
            if (c >= by_script[r].size())
              ASSERT_TRUE(std::isnan(streamed[r][c])) << "row " << r << " column " << c;
            else
              ASSERT_EQ(std::memcmp(&streamed[r][c], &by_script[r][c], sizeof(double)), 0)
                  << "row " << r << " column " << c << ": " << streamed[r][c] << " against "
                  << by_script[r][c];
      }
    }
  }
}

TEST(NodeValueStream, AMissingValueIsNoNumberAndAnUnreadableTableIsSaid) {
  ScratchDir dir;
  write_file("short.dat", "a b c d 1 2\n");
  const auto rows = streamed_rows("short.dat", PCARows::kSensitivity, 5, 2);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], 1);
  EXPECT_EQ(rows[0][1], 2);
  EXPECT_TRUE(std::isnan(rows[0][2]));
  std::string fault;
  EXPECT_EQ(stream_node_values("missing.dat", PCARows::kSteadyState, 1, 3, 1, 1, &fault), -1);
  EXPECT_EQ(fault, "could not read missing.dat (No such file or directory)");
}

}  // namespace
