// `cmake --install` of the build under a prefix: the installed Pelmarin runs from any directory
// and compiles with the precompiled headers installed beside it, the build tree out of its
// sight.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "testing/helpers.h"

namespace {

std::string build_directory() {
  const std::string binary = PELMARIN_BINARY;
  return binary.substr(0, binary.rfind('/'));
}

TEST(Install, TheInstalledProgramRunsFromAnyDirectoryWithItsPrecompiledHeaders) {
  ScratchDir prefix;
  const RunResult install = run_program("cmake --install " + shell_quote(build_directory()) +
                                        " --prefix " + shell_quote(prefix.path()));
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  ASSERT_TRUE(file_exists(prefix.path() + "/bin/Pelmarin"));
  ASSERT_TRUE(file_exists(prefix.path() + "/lib/pelmarin/precompiled/.prepared"));

  // A g++ that notes its command lines before it compiles, and a viewer that shows nothing.
  ScratchDir tools;
  write_file("g++", "#!/bin/sh\necho \"$*\" >> " + shell_quote(tools.path() + "/compiles.log") +
                        "\nexec /usr/bin/g++ \"$@\"\n");
  run_program("chmod +x g++");
  run_program("mkdir viewer");
  const std::string path = install_stand_in_viewer(tools.path() + "/viewer");
  const std::string environment =
      "PATH=" + shell_quote(prefix.path() + "/bin:" + tools.path() + ":" + path) +
      " PELMARIN_COMPILE_CACHE=off";
  // The example's tables streamed to R's PCA as large tables are, by the program installed.
  const std::string streamed = " PELMARIN_PCA_WHOLE_ROWS=0";

  ScratchDir work;  // neither the build tree nor the prefix
  ASSERT_EQ(run_program(environment + " Pelmarin").status, 0);
  const RunResult run = run_program(environment + streamed + " Pelmarin example_input.inp", "E\n");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::vector<std::string> lines = split_lines(run.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(),
            "---> Finished: the run is complete (status 0); its page is RESULTS/report.html");
  EXPECT_TRUE(file_exists("RESULTS/report.html"));
  EXPECT_FALSE(read_file("RESULTS/SteadyState.dat").empty());
  EXPECT_FALSE(read_file("RESULTS/Sensitivity.dat").empty());

  // The solver's compile took the header precompiled under the prefix.
  const std::string compiles = read_file(tools.path() + "/compiles.log");
  EXPECT_NE(compiles.find("-include " + prefix.path() + "/lib/pelmarin/precompiled/SSODE-"),
            std::string::npos)
      << compiles;
  EXPECT_EQ(compiles.find(build_directory()), std::string::npos) << compiles;
  for (const std::string table : {"SteadyState", "Sensitivity"}) {
    EXPECT_EQ(list_dir("RESULTS/PCA_" + table).size(), 5u) << table;
    EXPECT_FALSE(file_exists("module_PCA/PCA_" + table + "/PCA.dat")) << table;
    const std::string script = read_file("module_PCA/PCA_" + table + "/runfile_PCA.r");
    EXPECT_NE(script.find("pipe (\"'" + prefix.path() + "/lib/pelmarin/pelmarin_pca_rows'"),
              std::string::npos)
        << script;
  }
}

// The installed programs that read the network at start serve a first run from any directory;
// one damaged or missing under the prefix is said, and compiled for the network instead, to the
// same results.
TEST(Install, ADamagedOrMissingInstalledProgramIsSaidAndCompiled) {
  ScratchDir prefix;
  const RunResult install = run_program("cmake --install " + shell_quote(build_directory()) +
                                        " --prefix " + shell_quote(prefix.path()));
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  const std::string kept = prefix.path() + "/lib/pelmarin/precompiled/kept";
  ScratchDir tools;
  const std::string path = install_stand_in_viewer(tools.path());
  const auto run_in = [&](const std::string& dir) {
    run_program("mkdir " + shell_quote(dir));
    return run_program("cd " + shell_quote(dir) +
                           " && PATH=" + shell_quote(prefix.path() + "/bin:" + path) +
                           " PELMARIN_COMPILE_CACHE=" + shell_quote(tools.path() + "/cache") +
                           " Pelmarin && PATH=" + shell_quote(prefix.path() + "/bin:" + path) +
                           " PELMARIN_COMPILE_CACHE=" + shell_quote(tools.path() + "/cache") +
                           " Pelmarin example_input.inp",
                       "E\n");
  };
  const RunResult first = run_in(tools.path() + "/first");
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  EXPECT_EQ(first.out.find("built with Pelmarin"), std::string::npos) << first.out;
  // Which installed programs the run took.
  std::string solver, check;
  for (const std::string& name : list_dir(kept)) {
    const std::string bytes = read_file(kept + "/" + name);
    if (bytes == read_file(tools.path() + "/first/module_SSODE/SSODE")) solver = kept + "/" + name;
    if (bytes == read_file(tools.path() + "/first/module_SSODE/SSCHECK")) check = kept + "/" + name;
  }
  ASSERT_FALSE(solver.empty());
  ASSERT_FALSE(check.empty());
  std::string damaged = read_file(solver);
  damaged[damaged.size() / 3] ^= 0x10;
  write_file(solver, damaged);
  ASSERT_EQ(std::remove(check.c_str()), 0);

  const RunResult next = run_in(tools.path() + "/next");
  ASSERT_EQ(next.status, 0) << next.out << next.err;
  EXPECT_NE(next.out.find("---> SSODE built with Pelmarin (" + solver +
                          ") is not the one built, cut short or replaced: SSODE is compiled for "
                          "this network\n"),
            std::string::npos)
      << next.out;
  EXPECT_NE(next.out.find("---> SSCHECK built with Pelmarin is missing (none for this compiler "
                          "and GSL in " +
                          kept + "): SSCHECK is compiled for this network\n"),
            std::string::npos)
      << next.out;
  EXPECT_FALSE(file_exists(tools.path() + "/next/module_SSODE/SSODE_network.txt"));
  EXPECT_NE(read_file(tools.path() + "/next/module_SSODE/SSODE"), damaged);
  for (const char* file : {"SteadyState.dat", "SteadyState_status.dat", "Sensitivity.dat"})
    EXPECT_TRUE(read_file(tools.path() + "/next/RESULTS/" + file) ==
                read_file(tools.path() + "/first/RESULTS/" + file))
        << file;
}

}  // namespace
