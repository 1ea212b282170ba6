// The programs kept from an earlier run of the same network: a second screen with other ranges
// runs on them without compiling, and its results are the bytes a run that compiles them
// writes. Against the real g++, GSL, mpirun and R; g++ is reached through a script that notes
// what it is asked to compile.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testing/helpers.h"

namespace {

// A toggle switch, so that every generated program is built: the solver, the check of the
// rows, the search for every stable state and the sensitivity program.
std::string toggle_input(const std::string& alpha) {
  const std::string link = " (alpha[" + alpha + "];gamma[1:2:1];eta[2:1.5:3])\n";
  return "{\nA (beta[0.01:2:0.01];delta[0.5:2:1])\nB (beta[0.01:2:0.01];delta[1:2:1])\n}\n[\n"
         "A - B" +
         link + "B - A" + link + "]\nCPUs = 2\n";
}

RunResult run_in(const std::string& dir, const std::string& input, const std::string& path,
                 const std::string& cache) {
  run_program("mkdir -p " + shell_quote(dir));
  write_file(dir + "/toggle.inp", input);
  return run_program("cd " + shell_quote(dir) + " && PELMARIN_COMPILE_CACHE=" + shell_quote(cache) +
                         " PATH=" + shell_quote(path) + " " + PELMARIN_BINARY + " toggle.inp",
                     "E\n");
}

// The programs kept in the directory, each checked to have its digest beside it, as coreutils
// computes it.
std::vector<std::string> kept_programs(const std::string& cache) {
  std::vector<std::string> programs;
  for (const std::string& name : list_dir(cache)) {
    if (name.size() > 7 && name.compare(name.size() - 7, 7, ".sha256") == 0) continue;
    programs.push_back(name);
    const std::string path = cache + "/" + name;
    EXPECT_EQ(read_file(path + ".sha256"),
              run_program("sha256sum " + shell_quote(path)).out.substr(0, 64) + "\n")
        << name;
  }
  return programs;
}

TEST(KeptPrograms, AnotherScreenOfTheNetworkRunsOnThemToTheSameResults) {
  ScratchDir root;
  const std::string viewer_path = install_stand_in_viewer(root.path() + "/tools");
  const std::string cache = root.path() + "/kept";
  const std::string tools = root.path() + "/noting";
  run_program("mkdir -p " + shell_quote(tools));
  write_file(tools + "/g++", "#!/bin/sh\necho \"$*\" >> " + shell_quote(root.path() + "/compiles") +
                                 "\nexec /usr/bin/g++ \"$@\"\n");
  chmod((tools + "/g++").c_str(), 0755);
  const std::string path = tools + ":" + viewer_path;
  const auto compiled_programs = [&] {
    std::vector<std::string> programs;
    for (const std::string& line : split_lines(read_file(root.path() + "/compiles")))
      for (const char* program : {"SSODE.cc", "SSCHECK.cc", "STATES.cc", "SENS.cc"})
        if (line.find(program) != std::string::npos) programs.push_back(program);
    run_program("rm -f " + shell_quote(root.path() + "/compiles"));
    return programs.size();
  };

  const RunResult first = run_in(root.path() + "/first", toggle_input("1:3:9"), path, cache);
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  EXPECT_EQ(compiled_programs(), 4u);
  EXPECT_EQ(kept_programs(cache).size(), 4u);

  const std::string other = toggle_input("2:2:8");
  const RunResult kept = run_in(root.path() + "/kept_run", other, path, cache);
  ASSERT_EQ(kept.status, 0) << kept.out << kept.err;
  EXPECT_EQ(compiled_programs(), 0u);

  const RunResult compiled = run_in(root.path() + "/compiled", other, path, "off");
  ASSERT_EQ(compiled.status, 0) << compiled.out << compiled.err;
  EXPECT_EQ(compiled_programs(), 4u);
  EXPECT_EQ(kept_programs(cache).size(), 4u);

  const std::vector<std::string> files = split_lines(
      run_program("cd " + shell_quote(root.path() + "/compiled/RESULTS") + " && find . -type f")
          .out);
  ASSERT_GT(files.size(), 10u);
  for (const std::string& file : files) {
    if (file == "./report.html") continue;  // dates and times
    EXPECT_TRUE(read_file(root.path() + "/kept_run/RESULTS/" + file) ==
                read_file(root.path() + "/compiled/RESULTS/" + file))
        << file;
  }
  EXPECT_NE(read_file(root.path() + "/compiled/RESULTS/SteadyState.dat"),
            read_file(root.path() + "/first/RESULTS/SteadyState.dat"));
}

}  // namespace

// The sensitivity program, the solver of a small screen, the check of the rows and the search
// hold nothing of the network: the build of Pelmarin compiled them, and a first run of a network
// copies them from there instead of compiling them, to the results of a run that compiles them.
TEST(KeptPrograms, AFirstRunCopiesTheProgramsTheBuildCompiled) {
  ScratchDir root;
  const std::string viewer_path = install_stand_in_viewer(root.path() + "/tools");
  const std::string cache = root.path() + "/kept";
  const std::string path = viewer_path + ":" + std::string(getenv("PATH"));
  const RunResult run = run_in(root.path() + "/run", toggle_input("1:3:9"), path, cache);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out.find("built with Pelmarin"), std::string::npos) << run.out;
  // Nothing compiled, so nothing kept.
  EXPECT_EQ(kept_programs(cache).size(), 0u);
  const std::string binary = PELMARIN_BINARY;
  const std::string built = binary.substr(0, binary.rfind('/')) + "/precompiled/kept";
  for (const char* program :
       {"module_SENS/SENS", "module_SSODE/SSODE", "module_SSODE/SSCHECK", "module_SSODE/STATES"}) {
    bool found = false;
    for (const std::string& name : list_dir(built))
      found = found || read_file(built + "/" + name) == read_file(root.path() + "/run/" + program);
    EXPECT_TRUE(found) << program << " is none of the programs in " << built;
  }
  for (const char* file : {"SSODE_network.txt", "SSCHECK_network.txt", "STATES_network.txt"})
    EXPECT_TRUE(file_exists(root.path() + "/run/module_SSODE/" + file)) << file;

  const RunResult compiled = run_in(root.path() + "/compiled", toggle_input("1:3:9"), path, "off");
  ASSERT_EQ(compiled.status, 0) << compiled.out << compiled.err;
  const std::vector<std::string> files = split_lines(
      run_program("cd " + shell_quote(root.path() + "/compiled/RESULTS") + " && find . -type f")
          .out);
  ASSERT_GT(files.size(), 10u);
  for (const std::string& file : files) {
    if (file == "./report.html") continue;  // dates and times
    EXPECT_TRUE(read_file(root.path() + "/run/RESULTS/" + file) ==
                read_file(root.path() + "/compiled/RESULTS/" + file))
        << file;
  }
  EXPECT_EQ(split_lines(run.out).size(), split_lines(compiled.out).size());
}

// A kept solver cut short, as a crash or a file-system fault leaves it: the next run of the
// network says so, compiles it afresh and ends with the results of a run that compiles. The
// compiler is reached through a script, another toolchain than the build's: its programs are
// not taken, and the run compiles and keeps its own.
TEST(KeptPrograms, AKeptProgramCutShortIsCompiledAfresh) {
  ScratchDir root;
  const std::string tools = root.path() + "/other";
  run_program("mkdir -p " + shell_quote(tools));
  write_file(tools + "/g++", "#!/bin/sh\nexec /usr/bin/g++ \"$@\"\n");
  chmod((tools + "/g++").c_str(), 0755);
  const std::string path = tools + ":" + install_stand_in_viewer(root.path() + "/tools") + ":" +
                           std::string(getenv("PATH"));
  const std::string cache = root.path() + "/kept";
  const std::string input = toggle_input("1:3:9");
  const RunResult first = run_in(root.path() + "/first", input, path, cache);
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  // The solver is the program that SSODE of the run is.
  std::string solver;
  for (const std::string& name : kept_programs(cache))
    if (read_file(cache + "/" + name) == read_file(root.path() + "/first/module_SSODE/SSODE"))
      solver = cache + "/" + name;
  ASSERT_FALSE(solver.empty());
  ASSERT_EQ(truncate(solver.c_str(), 8192), 0);

  const RunResult next = run_in(root.path() + "/next", input, path, cache);
  EXPECT_EQ(next.status, 0) << next.out << next.err;
  EXPECT_NE(next.out.find("---> The kept program SSODE (" + solver +
                          ") is not the one kept there, cut short or replaced: removed, and "
                          "compiled afresh\n"),
            std::string::npos)
      << next.out;
  for (const char* file : {"SteadyState.dat", "SteadyState_status.dat", "Sensitivity.dat"})
    EXPECT_TRUE(read_file(root.path() + "/next/RESULTS/" + file) ==
                read_file(root.path() + "/first/RESULTS/" + file))
        << file;
  EXPECT_EQ(kept_programs(cache).size(), 4u);
  EXPECT_EQ(read_file(solver), read_file(root.path() + "/next/module_SSODE/SSODE"));
}
