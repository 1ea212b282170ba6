// The check program's text was reshaped for the search (the power of the Hill
// terms named per program, the slope bound a function of its own with a
// shifted iteration for the search): the check as it was before and as it is
// now give the same verdicts, byte for byte, on a screen that holds every way
// a row can end.
#include "steadystate/rowcheck_template.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "network/tables.h"
#include "steadystate/param_blocks.h"
#include "steadystate/rowcheck_source.h"
#include "steadystate/solver_run.h"
#include "steadystate/solver_source.h"
#include "testing/helpers.h"
#include "testing/network_builder.h"

namespace {

// The check program as it was: pow in the Hill terms, the slope bound inside
// one_steady_state with the plain iteration.
std::string check_as_it_was() {
  std::string source = sscheck_source();
  replace_once(source,
               "// S^e in the Hill terms: each program says how (below its main program).\n"
               "double source_power(double S, double e);\n\n",
               "");
  replace_once(source, "se = source_power(S, e)", "se = pow(S, e)");
  replace_once(source,
               "bool slopes_contract(const vector<double>& low, const vector<double>& high, bool "
               "shifted);\nbool one_steady_state(vector<double>& low, vector<double>& high, bool "
               "shifted = false){",
               "bool one_steady_state(vector<double>& low, vector<double>& high){");
  const std::string from = "return slopes_contract(low, high, shifted);}\n";
  const std::string to = "sum_high.resize(N); product_high.resize(N);\n";
  const std::size_t a = source.find(from), b = source.find(to);
  EXPECT_NE(a, std::string::npos);
  EXPECT_NE(b, std::string::npos);
  if (a == std::string::npos || b == std::string::npos || b < a) return "";
  source.erase(a, b + to.size() - a);
  replace_once(source,
               "if(!shifted){for(int x = 0; x < N; x++) v[x] = fmax(w[x], 1e-12*largest); "
               "continue;}\ndouble scale = 0;\nfor(int x = 0; x < N; x++){v[x] += w[x]; scale = "
               "fmax(scale, v[x]);}\nfor(int x = 0; x < N; x++) v[x] = fmax(v[x]/scale, 1e-12);}\n",
               "for(int x = 0; x < N; x++) v[x] = fmax(w[x], 1e-12*largest);}\n");
  replace_once(source,
               "\n// The check's verdicts rest on the solver's own power.\ndouble "
               "source_power(double S, double e){return pow(S, e);}\n",
               "");
  EXPECT_EQ(source.find("source_power"), std::string::npos);
  EXPECT_EQ(source.find("shifted"), std::string::npos);
  return source;
}

TEST(RowCheckTemplate, CheckAsItWasGivesTheSameVerdicts) {
  ScratchDir dir;
  build_row_endings_screen();
  number_of_CPUs = 4;
  write_file("resultmap.txt", "column map\n");
  write_runfile_SSODE();
  write_SSODE();
  write_SSODE_parallel_runfile();
  testing::internal::CaptureStdout();
  execute_SSODE();
  cleanup_SSODE();
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(split_lines(read_file("RESULTS/SteadyState.dat")).size(), 1944u);
  // sets the first pass left unsettled
  EXPECT_GT(split_lines(read_file("uncomplete_runs.par")).size(), 1u);

  // both telling, row by row, whether the set was proven to have one steady state
  std::string now_source = sscheck_source(), before_source = check_as_it_was();
  for (std::string* source : {&now_source, &before_source}) {
    replace_once(*source, "basin_check && !one_steady_state(low, high) &&",
                 "basin_check && !tell(r, one_steady_state(low, high)) &&");
    replace_once(*source, "int run(int argc, char *argv[]){",
                 "bool tell(long r, bool one){fprintf(stderr, \"%ld %d\\n\", r, one); return "
                 "one;}\nint run(int argc, char *argv[]){");
  }
  write_file("now.cc", now_source);
  write_file("before.cc", before_source);
  for (const char* program : {"now", "before"})
    ASSERT_EQ(run_program(std::string("g++ -O2 -o ") + program + " " + program +
                          ".cc -lgsl -lgslcblas -lm")
                  .status,
              0)
        << program;
  // both at once, on four processes each (row r on process r % 4)
  std::string command;
  for (const char* program : {"now", "before"})
    for (int rank = 0; rank < 4; ++rank)
      command += std::string("./") + program + " RESULTS/SteadyState.dat " + std::to_string(rank) +
                 " 4 > " + program + std::to_string(rank) + " 2> " + program +
                 std::to_string(rank) + ".told & ";
  ASSERT_EQ(run_program(command + "wait").status, 0);
  std::string now, told;
  for (int rank = 0; rank < 4; ++rank) {
    const std::string part = read_file("now" + std::to_string(rank)),
                      proofs = read_file("now" + std::to_string(rank) + ".told");
    EXPECT_TRUE(part == read_file("before" + std::to_string(rank))) << "process " << rank;
    EXPECT_TRUE(proofs == read_file("before" + std::to_string(rank) + ".told"))
        << "process " << rank;
    now += part;
    told += proofs;
  }
  // settled sets of both kinds: proven to have one steady state, and not
  EXPECT_NE(told.find(" 0\n"), std::string::npos);
  EXPECT_NE(told.find(" 1\n"), std::string::npos);
  EXPECT_EQ(split_lines(now).size(), 1944u);

  // every way a row ends is in the screen
  std::map<std::string, int> ways;
  for (const std::string& line : split_lines(now)) {
    const std::size_t first = line.find(' '), tab = line.find('\t');
    ways[line.substr(first + 1, tab == std::string::npos ? std::string::npos : tab - first - 1)]++;
  }
  for (const char* way : {"settled -", "solved-again zero", "solved-again residual",
                          "oscillation zero", "not-converged zero"})
    EXPECT_GT(ways[way], 0) << way;
  for (const auto& way : ways) std::cout << "  " << way.first << ": " << way.second << "\n";
}

}  // namespace
