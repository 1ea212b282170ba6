// The sensitivity module's check, on the tables of a real run of the module and
// on those tables with the faults a refused launch or a full disk leaves.
#include "sensitivity/sens_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "network/tables.h"
#include "sensitivity/sens_run.h"
#include "sensitivity/sens_source.h"
#include "steadystate/param_blocks.h"
#include "steadystate/solver_run.h"
#include "steadystate/solver_source.h"
#include "testing/helpers.h"
#include "testing/network_builder.h"

namespace {

// The example with gamma_AaB varied too: two tables, beta_A (index 3) and gamma_AaB (index 9).
void run_both_modules() {
  build_example_network();
  // Start 1, factor 2, stop 4 give three values, which with the seven of beta_A (0.001 to 0.064)
  // make a grid of 21 steady states.
  v3_LINKS_PARAMS[0][1] = {1, 2, 4};
  // Set by hand to the two varied parameters: at zero, execute_SENS would return before launching
  // anything.
  counter_sensitivity_threads = 2;
  write_file("resultmap.txt", "\n");
  write_runfile_SSODE();
  write_SSODE();
  write_SSODE_parallel_runfile();
  execute_SSODE();
  cleanup_SSODE();
  // SENS reads RESULTS/SteadyState.dat, so the steady-state module has to be finished and filed
  // before this point.
  write_SENS();
  write_SENS_parallel_runfile();
  execute_SENS();
  // Moves the record into module_SENS, where sensitivity_shortfall looks for it;
  // whole_collected_tables reads it from the working directory instead.
  cleanup_SENS();
}

// The length of the collected table after its first `lines` lines.
std::string length_after(const std::string& table, std::size_t lines) {
  std::size_t bytes = 0;
  const std::vector<std::string> all = split_lines(table);
  // The extra byte is the newline that split_lines drops. `lines` must not exceed the table's line
  // count, as the index is unchecked.
  for (std::size_t n = 0; n < lines; ++n) bytes += all[n].size() + 1;
  return std::to_string(bytes);
}

TEST(SensitivityCheck, CompleteTablesAndEachFault) {
  ScratchDir dir;
  testing::internal::CaptureStdout();
  run_both_modules();
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(sensitivity_shortfall(), "");
  const std::string whole = read_file("RESULTS/Sensitivity.dat");
  const std::vector<std::string> lines = split_lines(whole);
  // Each pair of neighbouring values gives one line: beta_A has 3 groups of 7 values, so 3 * 6 =
  // 18 lines, and gamma_AaB has 7 groups of 3, so 7 * 2 = 14.
  ASSERT_EQ(lines.size(), (21u - 3) + (21u - 7));
  for (std::size_t n = 0; n < lines.size(); ++n)
    ASSERT_EQ(lines[n].substr(0, 7), n < 18 ? " S[0,3]" : " S[0,9]") << n;
  ASSERT_EQ(read_file("module_SENS/tmp_sensitivity_lengths"),
            "3 " + length_after(whole, 18) + "\n9 " + std::to_string(whole.size()) + "\n");
  // Intact copies, taken after the filing, from which every case below is restored.
  run_program("cp -r module_SENS module_SENS.whole && cp RESULTS/Sensitivity.dat whole.dat");

  struct Case {
    std::string label;
    std::string damage;  // a shell command
    std::string shortfall;
  };
  const std::string record = "module_SENS/tmp_sensitivity_lengths";
  const std::vector<Case> cases = {
      {"stopped before the second parameter",
       "sed -i '/^9 /d' " + record + " && truncate -s " + length_after(whole, 18) +
           " RESULTS/Sensitivity.dat",
       "no table of gamma_AaB in RESULTS/Sensitivity.dat: see the messages above"},
      {"no record", "rm " + record,
       "no table of beta_A in RESULTS/Sensitivity.dat: see the messages above"},
      {"no collected table", "rm RESULTS/Sensitivity.dat",
       "no RESULTS/Sensitivity.dat: see the messages above"},
      {"a table cut at a line end, the next one after it",
       "sed -i 18d RESULTS/Sensitivity.dat && printf '3 %s\\n9 %s\\n' $(head -17 "
       "RESULTS/Sensitivity.dat | wc -c) $(wc -c < RESULTS/Sensitivity.dat) > " +
           record,
       "RESULTS/Sensitivity.dat holds 17 complete lines of the 18 of beta_A: see the messages "
       "above"},
      {"the last table cut inside its last line", "truncate -s -9 RESULTS/Sensitivity.dat",
       "RESULTS/Sensitivity.dat holds 13 complete lines of the 14 of gamma_AaB: see the messages "
       "above"},
      {"a line more", "head -1 whole.dat >> RESULTS/Sensitivity.dat",
       "RESULTS/Sensitivity.dat holds " + std::to_string(lines[0].size() + 1) +
           " bytes after the lines of its tables"},
      // Of the range of beta_A only the lines of beta_A at its end count.
      {"the tables in the other order",
       "tail -14 whole.dat > RESULTS/Sensitivity.dat && head -18 whole.dat >> "
       "RESULTS/Sensitivity.dat",
       "RESULTS/Sensitivity.dat holds 3 complete lines of the 18 of beta_A: see the messages "
       "above"},
      {"a byte of the last table changed", "sed -i '$s/S\\[/T[/' RESULTS/Sensitivity.dat",
       "RESULTS/Sensitivity.dat holds 13 complete lines of the 14 of gamma_AaB: see the messages "
       "above"},
      {"no program", "rm module_SENS/SENS",
       "the sensitivity program SENS was not built: see the compiler's messages above"},
      {"no steady states", ": > RESULTS/SteadyState.dat",
       "RESULTS/SteadyState.dat holds no steady state to compute sensitivities from"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Saved while still intact, since the last case empties the steady-state table.
    run_program("cp RESULTS/SteadyState.dat steady.dat");
    // A damage command that failed would leave the case testing something other than its label
    // says.
    ASSERT_EQ(run_program(c.damage).status, 0);
    EXPECT_EQ(sensitivity_shortfall(), c.shortfall);
    // The damaged directory goes first: cp -r onto an existing module_SENS would put the copy
    // inside it.
    run_program(
        "rm -rf module_SENS && cp -r module_SENS.whole module_SENS && "
        "cp whole.dat RESULTS/Sensitivity.dat && cp steady.dat RESULTS/SteadyState.dat");
    // Shows that the restoration worked, so no fault carries over into the next case.
    ASSERT_EQ(sensitivity_shortfall(), "");
  }
}

// What a resumed run keeps of the collected table: the whole tables from its start, as the
// record in the working directory places them.
TEST(SensitivityCheck, WholeTablesFromTheStart) {
  ScratchDir dir;
  testing::internal::CaptureStdout();
  run_both_modules();
  testing::internal::GetCapturedStdout();
  const std::string whole = read_file("RESULTS/Sensitivity.dat");
  const std::string first = length_after(whole, 18);
  const std::string all = std::to_string(whole.size());
  run_program("cp RESULTS/Sensitivity.dat whole.dat");
  struct Case {
    std::string label;
    std::string damage;  // a shell command, the record in the working directory then
    std::vector<std::size_t> indexes;
    std::vector<std::int64_t> ends;
  };
  const std::vector<Case> cases = {
      {"both", "", {3, 9}, {std::stoll(first), std::stoll(all)}},
      {"the second one begun",
       "truncate -s -100 RESULTS/Sensitivity.dat",
       {3},
       {std::stoll(first)}},
      {"the second one written, not recorded",
       "sed -i '/^9 /d' tmp_sensitivity_lengths",
       {3},
       {std::stoll(first)}},
      {"the first one begun",
       "truncate -s 1000 RESULTS/Sensitivity.dat && : > tmp_sensitivity_lengths",
       {},
       {}},
      {"the first one short", "sed -i 2d RESULTS/Sensitivity.dat", {}, {}},
      {"no record", "rm tmp_sensitivity_lengths", {}, {}},
      {"no table", "rm RESULTS/Sensitivity.dat", {}, {}},
      {"no grid", "sed -i 1d RESULTS/SteadyState.dat", {}, {}},
  };
  run_program("cp RESULTS/SteadyState.dat steady.dat");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Restores before each case, not after, and puts the record where a stopped run leaves it, in
    // the working directory. No case touches the filed copy in module_SENS.
    run_program(
        "cp whole.dat RESULTS/Sensitivity.dat && cp steady.dat RESULTS/SteadyState.dat && "
        "cp module_SENS/tmp_sensitivity_lengths .");
    // The undamaged case has no command to run.
    if (!c.damage.empty()) {
      ASSERT_EQ(run_program(c.damage).status, 0);
    }
    const CollectedTables kept = whole_collected_tables();
    EXPECT_EQ(kept.indexes, c.indexes);
    EXPECT_EQ(kept.ends, c.ends);
  }
}

}  // namespace
