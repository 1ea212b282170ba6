#include "runner/shell.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "runner/interruption.h"
#include "testing/helpers.h"

namespace {

// Runs `body` in a child whose standard output goes to "child_out"; returns
// the status as the shell would show it.
template <typename Body>
int in_child(Body body, int signal_after_ms = 0, int signal_number = 0) {
  std::cout.flush();
  const pid_t pid = fork();
  if (pid == 0) {
    if (!freopen("child_out", "w", stdout)) _exit(99);
    body();
    std::cout.flush();
    _exit(0);
  }
  if (signal_after_ms > 0) {
    usleep(signal_after_ms * 1000);
    kill(pid, signal_number);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(Runner, FlushesStandardOutputBeforeEachCommand) {
  ScratchDir dir;
  const int status = in_child([] {
    std::cout << "before ";
    run_command("echo from the shell");
    std::cout << "after\n";
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file("child_out"), "before from the shell\nafter\n");
}

TEST(Runner, ReturnsTheWaitStatusAndRunsInTheWorkingDirectory) {
  ScratchDir dir;
  const int status = run_command("pwd > where; exit 3");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(read_file("where"), dir.path() + "\n");
}

// Lines run in their order, each after a failing one too, in as many shells as their length
// needs: 3,000 lines of 100 bytes are more than one command line holds.
TEST(Runner, RunsLinesInOrderEachWhateverTheOneBeforeGave) {
  ScratchDir dir;
  std::vector<std::string> lines = {"echo first >> order", "false", "echo after >> order"};
  const std::string padding(80, ' ');
  for (int i = 0; i < 3000; ++i)
    lines.push_back("echo " + std::to_string(i) + " >> numbers" + padding);
  lines.push_back("exit 3");
  const int status = run_commands(lines);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(read_file("order"), "first\nafter\n");
  const std::vector<std::string> numbers = split_lines(read_file("numbers"));
  ASSERT_EQ(numbers.size(), 3000u);
  for (int i = 0; i < 3000; ++i) EXPECT_EQ(numbers[i], std::to_string(i));
  EXPECT_EQ(WEXITSTATUS(run_commands({})), 0);
}

TEST(Runner, AnInterruptionStopsTheCommandAndTheRun) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    ScratchDir dir;
    const int status = in_child(
        [] {
          catch_interruptions();
          run_command("sleep 30; echo not stopped > late");
          std::cout << "next step ran\n";
        },
        300, signal_number);
    EXPECT_EQ(status, 128 + signal_number);
    const std::string out = read_file("child_out");
    EXPECT_EQ(out.find("next step ran"), std::string::npos);
    EXPECT_EQ(out.rfind("---> Run interrupted by SIG", 0), 0u) << out;
    EXPECT_TRUE(file_exists(kInterruptedMarker));
    EXPECT_FALSE(file_exists("late"));
  }
}

TEST(Runner, ACommandEndedBySigintStopsTheRun) {
  ScratchDir dir;
  const int status = in_child([] {
    catch_interruptions();
    run_command("kill -INT $$");
    std::cout << "next step ran\n";
  });
  EXPECT_EQ(status, 130);
  EXPECT_EQ(read_file("child_out").find("next step ran"), std::string::npos);
}

// A started command runs while the next ones run: here it waits for a file that only a later
// command writes, which it could not see if the runner waited for it first.
TEST(Runner, AStartedCommandRunsAlongsideTheNextOnes) {
  ScratchDir dir;
  const int started = start_command(
      "i=0; while [ ! -f later ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done;"
      " [ -f later ] && echo saw later > seen; exit 4");
  ASSERT_GT(started, 0);
  run_command(": > later");
  const int status = finish_command(started);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 4);
  EXPECT_EQ(read_file("seen"), "saw later\n");
}

// What a started command writes to the error stream comes when it is finished, after what the
// run wrote meanwhile, and as the command wrote it (more than one read of the held messages).
TEST(Runner, AStartedCommandsMessagesComeWhenItIsFinished) {
  ScratchDir dir;
  const int status = in_child([] {
    if (!freopen("child_err", "w", stderr)) _exit(98);
    const int started = start_command(
        "echo first >&2; echo out; head -c 100000 /dev/zero | tr '\\0' x >&2; echo last >&2");
    run_command("sleep 0.2; echo meanwhile >&2");
    finish_command(started);
    std::cerr << "after\n";
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file("child_out"), "out\n");
  EXPECT_EQ(read_file("child_err"),
            "meanwhile\nfirst\n" + std::string(100000, 'x') + "last\nafter\n");
}

// An interruption during a later command stops a started command as well.
TEST(Runner, AnInterruptionStopsAStartedCommandToo) {
  ScratchDir dir;
  const int status = in_child(
      [] {
        catch_interruptions();
        const int started = start_command("echo $$ > started_pid; sleep 30; echo late > late");
        run_command("sleep 30");
        finish_command(started);
        std::cout << "next step ran\n";
      },
      500, SIGTERM);
  EXPECT_EQ(status, 143);
  EXPECT_EQ(read_file("child_out").find("next step ran"), std::string::npos);
  const std::string pid = read_file("started_pid");
  ASSERT_FALSE(pid.empty());
  // The started shell is gone (and no "late" will come): signal 0 finds no such process.
  for (int i = 0; i < 100 && kill(std::atoi(pid.c_str()), 0) == 0; ++i) usleep(20 * 1000);
  EXPECT_NE(kill(std::atoi(pid.c_str()), 0), 0);
  EXPECT_FALSE(file_exists("late"));
}

// The steps after the solver start and finish their commands from threads of their own: each
// gets its own status and its own messages, and an interruption stops every one still running.
TEST(Runner, CommandsOfSeveralThreadsAreEachFinishedOrStopped) {
  ScratchDir dir;
  constexpr int kThreads = 6, kEach = 15;
  const int finished = in_child([] {
    if (!freopen("child_err", "w", stderr)) _exit(98);
    std::vector<std::thread> threads;
    std::vector<std::string> wrong(kThreads);
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([t, &wrong] {
        for (int k = 0; k < kEach; ++k) {
          const int pid = start_command("echo " + std::to_string(t) + "-" + std::to_string(k) +
                                        " >&2; exit " + std::to_string((t + k) % 7));
          const int status = finish_command(pid);
          if (!WIFEXITED(status) || WEXITSTATUS(status) != (t + k) % 7)
            wrong[t] += " " + std::to_string(k);
        }
      });
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t)
      if (!wrong[t].empty()) std::cout << "thread " << t << " statuses:" << wrong[t] << "\n";
  });
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(read_file("child_out"), "");
  std::ifstream messages("child_err");
  std::vector<std::string> lines;
  for (std::string line; std::getline(messages, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  std::vector<std::string> expected;
  for (int t = 0; t < kThreads; ++t)
    for (int k = 0; k < kEach; ++k) expected.push_back(std::to_string(t) + "-" + std::to_string(k));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(lines, expected);

  const int stopped = in_child(
      [] {
        catch_interruptions();
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
          threads.emplace_back([t] {
            for (int k = 0; k < 4; ++k)
              start_command("echo $$ > pid_" + std::to_string(t) + "_" + std::to_string(k) +
                            "; exec sleep 30");
          });
        for (std::thread& thread : threads) thread.join();
        run_command("sleep 30");
        std::cout << "next step ran\n";
      },
      800, SIGTERM);
  EXPECT_EQ(stopped, 143);
  EXPECT_EQ(read_file("child_out").find("next step ran"), std::string::npos);
  for (int t = 0; t < kThreads; ++t)
    for (int k = 0; k < 4; ++k) {
      const std::string pid = read_file("pid_" + std::to_string(t) + "_" + std::to_string(k));
      ASSERT_FALSE(pid.empty()) << t << " " << k;
      for (int i = 0; i < 100 && kill(std::atoi(pid.c_str()), 0) == 0; ++i) usleep(20 * 1000);
      EXPECT_NE(kill(std::atoi(pid.c_str()), 0), 0)
          << "command " << t << "-" << k << " left running";
    }
}

// The parallel runs start their processes here only once the probe has seen mpirun put every
// one of them on this machine; without a probe, or with a hostfile naming a host mpirun cannot
// reach, they go through mpirun. Either way every rank runs once. mpirun is seen through a
// stand-in that notes its arguments before it runs the real one.
TEST(Runner, ParallelRunsStartHereOnlyWhenMpirunWouldKeepThemHere) {
  ScratchDir dir;
  mkdir("bin", 0755);
  write_file("bin/mpirun", "#!/bin/sh\necho \"$*\" >> " + dir.path() +
                               "/launches\nexec /usr/bin/mpirun \"$@\"\n");
  chmod("bin/mpirun", 0755);
  write_file("hosts", "pelmarin-no-such-host.invalid slots=4\n");
  write_file("rank.sh", "echo $OMPI_COMM_WORLD_RANK >> ranks\n");
  struct Case {
    const char* what;
    bool probe;
    const char* hostfile;
    bool here;
  } cases[] = {
      {"no probe", false, nullptr, false},
      {"one machine", true, nullptr, true},
      {"a host mpirun cannot reach", true, "hosts", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove("launches");
    std::remove("ranks");
    const int status = in_child([&c, &dir] {
      setenv("PATH", (dir.path() + "/bin:" + std::getenv("PATH")).c_str(), 1);
      if (c.hostfile) setenv("OMPI_MCA_orte_default_hostfile", c.hostfile, 1);
      if (c.probe) probe_launch_map(3);
      run_parallel(3, "rank.sh");
      std::cout << "here " << launches_here() << "\n";
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file("child_out"), std::string("here ") + (c.here ? "1" : "0") + "\n");
    std::ifstream ranks("ranks");
    std::vector<std::string> seen;
    for (std::string rank; std::getline(ranks, rank);) seen.push_back(rank);
    std::sort(seen.begin(), seen.end());
    if (!c.hostfile) {
      EXPECT_EQ(seen, (std::vector<std::string>{"0", "1", "2"}));
    }
    const std::string launches = read_file("launches");
    EXPECT_EQ(launches.find("-np 3 sh rank.sh") != std::string::npos, !c.here) << launches;
    EXPECT_EQ(launches.find("-np 3 sh -c") != std::string::npos, c.probe) << launches;
  }
}

TEST(LaunchEnvironment, SetsOpenMPIsOwnVariablesUnlessTheUserDid) {
  const char* const ours[][2] = {
      {"OMPI_MCA_rmaps_base_oversubscribe", "1"},
      {"OMPI_MCA_orte_abort_on_non_zero_status", "0"},
      {"OMPI_MCA_hwloc_base_binding_policy", "none"},
  };
  for (const auto& variable : ours) unsetenv(variable[0]);
  unsetenv("OMPI_ALLOW_RUN_AS_ROOT");
  unsetenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM");
  prepare_launch_environment();
  for (const auto& variable : ours) EXPECT_STREQ(std::getenv(variable[0]), variable[1]);
  if (geteuid() == 0) {
    EXPECT_STREQ(std::getenv("OMPI_ALLOW_RUN_AS_ROOT"), "1");
    EXPECT_STREQ(std::getenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM"), "1");
  } else {
    EXPECT_EQ(std::getenv("OMPI_ALLOW_RUN_AS_ROOT"), nullptr);
  }

  for (const auto& variable : ours) setenv(variable[0], "users-own", 1);
  prepare_launch_environment();
  for (const auto& variable : ours) EXPECT_STREQ(std::getenv(variable[0]), "users-own");
  for (const auto& variable : ours) unsetenv(variable[0]);
}

}  // namespace
