// Every generated program compiled with the header the build precompiled for its command is
// the program its plain compile makes, byte for byte, for networks with and without a
// positive circuit; and the compile did read the precompiled form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/tables.h"
#include "runner/precompiled_headers.h"
#include "sensitivity/sens_source.h"
#include "steadystate/compile_check.h"
#include "steadystate/rowcheck_source.h"
#include "steadystate/solver_source.h"
#include "steadystate/states_source.h"
#include "testing/helpers.h"
#include "testing/network_builder.h"

namespace {

// Two mutual inhibitions and a self-activation give this network positive circuits. Each triple is
// start, factor and upper bound, so beta takes 0.1, 0.2 and 0.4. The tables are shared by the
// whole test program, hence the clearing first.
void build_self_activating_toggle() {
  clear_test_network();
  for (const char* node : {"A", "B"})
    add_test_node(node, {{"beta", {0.1, 2, 0.4}}, {"delta", {0.1, 3.1, 20}}});
  add_test_link("A", '-', "B", {{"alpha", {1, 3, 9}}, {"gamma", {1, 2, 1}}, {"eta", {1.5, 2, 3}}});
  add_test_link("B", '-', "A", {{"alpha", {1, 3, 9}}, {"gamma", {1, 2, 1}}, {"eta", {2, 2, 2}}});
  add_test_link("A", '+', "A",
                {{"alpha", {1, 2, 1}}, {"gamma", {1, 2, 1}}, {"eta", {2.5, 2, 2.5}}});
}

TEST(PrecompiledPrograms, EachProgramIsTheSameBytesAsItsPlainCompile) {
  const std::string dir = precompiled_directory();
  ASSERT_NE(dir, "") << "the build prepares the directory precompiled beside the programs";
  for (const auto& [network, build] : std::vector<std::pair<const char*, void (*)()>>{
           {"the example", build_example_network},
           {"a self-activating toggle", build_self_activating_toggle}}) {
    // Must come before the sources are generated: the source functions take no arguments and read
    // the network tables filled here.
    build();
    const std::vector<GeneratedProgram> programs = {
        {"SSODE", ssode_source(), {solver_compile_command(false), solver_compile_command(true)}},
        {"SSCHECK",
         sscheck_source(),
         {rowcheck_compile_command(false), rowcheck_compile_command(true)}},
        {"STATES", states_source(), {states_compile_command(false), states_compile_command(true)}},
        {"SENS", sens_source(), {sens_compile_command(false), sens_compile_command(true)}}};
    for (const GeneratedProgram& generated : programs) {
      for (const std::string& compile : generated.compiles) {
        // A fresh directory for each command, so that no program left by the previous compile can
        // be compared by mistake.
        ScratchDir scratch;
        write_file(generated.program + ".cc", generated.source);
        const std::string given = with_precompiled_header(compile, generated.program, dir);
        // An unchanged command would compile without the header, and the comparison below would
        // then set two plain compiles against each other.
        ASSERT_NE(given, compile) << network << ": no header prepared for " << compile;
        // With -H, g++ lists the headers it opens on stderr, marking a precompiled one that it
        // used with "!".
        const RunResult precompiled = run_program(given + " -H 2>&1");
        ASSERT_EQ(precompiled.status, 0) << precompiled.out;
        // rfind from position 0 matches only at the start, so the first header listed has to be
        // the precompiled one from dir.
        EXPECT_EQ(precompiled.out.rfind("! " + dir + "/", 0), 0u)
            << network << ": " << given << " read no precompiled form:\n"
            << precompiled.out.substr(0, 400);
        // Both commands write to the same output name, so the first result is moved aside before
        // the plain compile replaces it.
        ASSERT_EQ(run_program("mv " + generated.program + " with_header").status, 0);
        ASSERT_EQ(run_program(compile).status, 0) << compile;
        EXPECT_EQ(run_program("cmp with_header " + generated.program).status, 0)
            << network << ": " << compile;
      }
    }
  }
}

}  // namespace
