// Where the parallel programs of a run start: on one machine the run starts the solver, the check
// of the rows, the search for every stable state and the sensitivity program itself, and through
// mpirun when asked to; either way every result file holds the same bytes. Against the real g++,
// GSL, mpirun and R; mpirun is reached through a script that notes its arguments.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "testing/helpers.h"

namespace {

// A toggle switch of 11,000 conditions, so that the search runs and the check of the rows is
// large enough for a launch of its own.
const char* const kToggle =
    "{\n"
    "A (beta[0.1:1.4:2.1];delta[0.1:1.5:5.8])\n"
    "B (beta[0.1:2:0.1];delta[1:2:1])\n"
    "}\n"
    "[\n"
    "A - B (alpha[1:1.3:10.7];gamma[1:2:1];eta[2.5:2:2.5])\n"
    "B - A (alpha[1:1.3:10.7];gamma[1:2:1];eta[1.5:2:1.5])\n"
    "]\n"
    "CPUs = 2\n";

TEST(Launches, OnOneMachineStartedHereUnlessMpirunIsAskedForWithTheSameResults) {
  ScratchDir root;
  const std::string viewer_path = install_stand_in_viewer(root.path() + "/tools");
  const std::string noting = root.path() + "/noting";
  run_program("mkdir -p " + shell_quote(noting));
  write_file(noting + "/mpirun", "#!/bin/sh\necho \"$*\" >> " +
                                     shell_quote(root.path() + "/launches") +
                                     "\nexec /usr/bin/mpirun \"$@\"\n");
  chmod((noting + "/mpirun").c_str(), 0755);
  const char* const kPrograms[] = {"sh SSODE_parallel_runfile.sh", "sh SSCHECK_parallel_runfile.sh",
                                   "sh STATES_parallel_runfile.sh", "sh SENS_parallel_runfile.sh"};
  struct Case {
    const char* dir;
    const char* environment;
    bool through_mpirun;
  } cases[] = {
      {"here", "", false},
      {"mpirun", "PELMARIN_LAUNCH=mpirun ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    const std::string dir = root.path() + "/" + c.dir;
    run_program("mkdir -p " + shell_quote(dir) + " && rm -f " +
                shell_quote(root.path() + "/launches"));
    write_file(dir + "/toggle.inp", kToggle);
    const RunResult run = run_program(
        "cd " + shell_quote(dir) + " && " + c.environment + "PELMARIN_COMPILE_CACHE=off PATH=" +
            shell_quote(noting + ":" + viewer_path) + " " + PELMARIN_BINARY + " toggle.inp",
        "E\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("conditions with two or more stable states"), std::string::npos)
        << run.out;
    const std::string launches = read_file(root.path() + "/launches");
    for (const char* program : kPrograms)
      EXPECT_EQ(launches.find(program) != std::string::npos, c.through_mpirun)
          << program << " in:\n"
          << launches;
    // The probe of where the launches go, unless mpirun is asked for anyway.
    EXPECT_EQ(launches.find("-np 2 sh -c") != std::string::npos, !c.through_mpirun) << launches;
  }

  const std::vector<std::string> files = split_lines(
      run_program("cd " + shell_quote(root.path() + "/mpirun/RESULTS") + " && find . -type f").out);
  ASSERT_GT(files.size(), 10u);
  EXPECT_EQ(files.size(),
            split_lines(run_program("cd " + shell_quote(root.path() + "/here/RESULTS") +
                                    " && find . -type f")
                            .out)
                .size());
  for (const std::string& file : files) {
    if (file == "./report.html") continue;  // dates and times
    EXPECT_TRUE(read_file(root.path() + "/here/RESULTS/" + file) ==
                read_file(root.path() + "/mpirun/RESULTS/" + file))
        << file;
  }
  // The working files the check of the rows leaves are the same for both.
  EXPECT_EQ(list_dir(root.path() + "/here/module_SSODE"),
            list_dir(root.path() + "/mpirun/module_SSODE"));
}

}  // namespace
