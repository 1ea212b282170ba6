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
  v3_LINKS_PARAMS[0][1] = {1, 2, 4};
  counter_sensitivity_threads = 2;
  write_file("resultmap.txt", "\n");
  write_runfile_SSODE();
  write_SSODE();
  write_SSODE_parallel_runfile();
  execute_SSODE();
  cleanup_SSODE();
  write_SENS();
  write_SENS_parallel_runfile();
  execute_SENS();
  cleanup_SENS();
}

TEST(SensitivityCheck, CompleteTablesAndEachFault) {
  ScratchDir dir;
  testing::internal::CaptureStdout();
  run_both_modules();
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(sensitivity_shortfall(), "");
  ASSERT_EQ(split_lines(read_file("module_SENS/tmp_sensitivities_par3")).size(), 21u - 3);
  ASSERT_EQ(split_lines(read_file("module_SENS/tmp_sensitivities_par9")).size(), 21u - 7);
  run_program("cp -r module_SENS module_SENS.whole && cp RESULTS/Sensitivity.dat whole.dat");

  struct Case {
    std::string label;
    std::string damage;  // a shell command
    std::string shortfall;
  };
  const std::vector<Case> cases = {
      {"a process that never ran", "rm module_SENS/tmp_sensitivities_par9",
       "no table of gamma_AaB (module_SENS/tmp_sensitivities_par9): its process did not run, see "
       "the messages above"},
      {"a table cut at a line end",
       "sed -i '$d' module_SENS/tmp_sensitivities_par3 && sed -i '$d' RESULTS/Sensitivity.dat",
       "module_SENS/tmp_sensitivities_par3 holds 17 complete lines of the 18 of beta_A: see the "
       "messages above"},
      {"a table cut inside its last line", "truncate -s -9 module_SENS/tmp_sensitivities_par9",
       "module_SENS/tmp_sensitivities_par9 holds 13 complete lines of the 14 of gamma_AaB: see "
       "the messages above"},
      {"the collected table cut short", "truncate -s -1 RESULTS/Sensitivity.dat",
       "RESULTS/Sensitivity.dat does not hold every line of the tables in module_SENS"},
      {"the collected table with a line more",
       "head -1 module_SENS/tmp_sensitivities_par3 >> RESULTS/Sensitivity.dat",
       "RESULTS/Sensitivity.dat does not hold every line of the tables in module_SENS"},
      {"the collected table of the same size, its tables in the other order",
       "cat module_SENS/tmp_sensitivities_par9 module_SENS/tmp_sensitivities_par3 > "
       "RESULTS/Sensitivity.dat",
       "RESULTS/Sensitivity.dat does not hold every line of the tables in module_SENS"},
      {"the collected table of the same size, a byte of its last table changed",
       "sed -i '$s/S\\[/T[/' RESULTS/Sensitivity.dat",
       "RESULTS/Sensitivity.dat does not hold every line of the tables in module_SENS"},
      {"no program", "rm module_SENS/SENS",
       "the sensitivity program SENS was not built: see the compiler's messages above"},
      {"no steady states", ": > RESULTS/SteadyState.dat",
       "RESULTS/SteadyState.dat holds no steady state to compute sensitivities from"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    run_program("cp RESULTS/SteadyState.dat steady.dat");
    ASSERT_EQ(run_program(c.damage).status, 0);
    EXPECT_EQ(sensitivity_shortfall(), c.shortfall);
    run_program(
        "rm -rf module_SENS && cp -r module_SENS.whole module_SENS && "
        "cp whole.dat RESULTS/Sensitivity.dat && cp steady.dat RESULTS/SteadyState.dat");
    ASSERT_EQ(sensitivity_shortfall(), "");
  }
}

}  // namespace
