#include "runner/shell.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <map>
#include <mutex>
#include <vector>

#include "runner/interruption.h"
#include "runner/launch_limits.h"
#include "runner/output.h"

namespace {

// The commands started and not yet finished, by process id (= group id).
std::vector<pid_t> started;

// The file in memory that holds the error stream of a started command until it is finished.
std::map<pid_t, int> held_messages;

// The steps after the solver start and wait for their commands from threads of their own: the
// table above and the forks (which flush the standard output) one thread at a time.
std::mutex commands_lock;

// mpirun gives every process it starts a group of its own, and ends them some time after the
// signal that ends its shell: the run waits until the command's group is gone (mpirun with it),
// so that no solver still writes into the files that the next run, a --resume at once, cleans
// and writes again. A group still there after half a minute is killed.
void wait_until_group_ended(pid_t group) {
  const timespec pause{0, 20 * 1000 * 1000};
  for (int round = 0; round < 1500; ++round) {
    waitpid(group, nullptr, WNOHANG);  // the group's first process, when it is ours and ended
    if (kill(-group, 0) != 0 && errno == ESRCH) return;
    nanosleep(&pause, nullptr);
  }
  kill(-group, SIGKILL);
}

// Stops the started commands along with the run.
[[noreturn]] void stop_run(int signal_number) {
  std::vector<pid_t> stopped;
  {
    const std::lock_guard<std::mutex> hold(commands_lock);
    for (pid_t pid : started) kill(-pid, signal_number);
    stopped = started;
  }
  for (pid_t pid : stopped) wait_until_group_ended(pid);
  stop_interrupted(signal_number);
}

// What a command wrote into the file in memory that was its stream.
std::string memory_file_text(int fd) {
  std::string text;
  char buffer[65536];
  off_t at = 0;
  for (ssize_t got; (got = pread(fd, buffer, sizeof buffer, at)) > 0; at += got)
    text.append(buffer, static_cast<std::size_t>(got));
  return text;
}

// The command runs in a process group of its own, so that an interruption
// reaches all of it (mpirun and every process it started) through Pelmarin.
// A background group must not read the terminal, or it would stop.
// `messages` and `output`, when not -1, become the command's error and output streams.
pid_t start_shell(const std::string& command, int messages = -1, int output = -1) {
  const std::lock_guard<std::mutex> hold(commands_lock);
  std::cout.flush();
  std::fflush(stdout);
  move_stdout_if_closed();
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    if (messages >= 0) dup2(messages, STDERR_FILENO);
    if (output >= 0) dup2(output, STDOUT_FILENO);
    restore_signals_for_program();
    if (isatty(STDIN_FILENO)) {
      const int null = open("/dev/null", O_RDONLY);
      if (null >= 0) dup2(null, STDIN_FILENO);
    }
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid > 0) setpgid(pid, pid);
  return pid;
}

// Waits for the command; passes an interruption on to its whole group once.
int wait_for(pid_t pid, const std::function<void()>& while_waiting) {
  const timespec pause{0, 50 * 1000 * 1000};
  bool passed_on = false;
  int status = 0;
  int polls = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, while_waiting ? WNOHANG : 0);
    if (done == pid) {
      if (passed_on) wait_until_group_ended(pid);
      return status;
    }
    if (done < 0 && errno != EINTR) return -1;
    if (interruption_received() != 0 && !passed_on) {
      kill(-pid, interruption_received());
      passed_on = true;
    }
    if (done == 0) {
      if (polls++ % 4 == 0 && !passed_on) while_waiting();
      nanosleep(&pause, nullptr);
    }
  }
}

bool ended_by_interruption(int status) {
  return status != -1 && WIFSIGNALED(status) && is_interruption(WTERMSIG(status));
}

}  // namespace

std::string shell_quoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

int run_command(const std::string& command) { return run_command(command, {}); }

namespace {

int run_shell(const std::string& command, const std::function<void()>& while_waiting, int output) {
  if (interruption_received() != 0) stop_run(interruption_received());
  const pid_t pid = start_shell(command, -1, output);
  if (pid < 0) return -1;
  const int status = wait_for(pid, while_waiting);
  if (interruption_received() != 0) stop_run(interruption_received());
  if (ended_by_interruption(status)) stop_run(WTERMSIG(status));
  return status;
}

}  // namespace

int run_command(const std::string& command, const std::function<void()>& while_waiting) {
  return run_shell(command, while_waiting, -1);
}

int run_commands(const std::vector<std::string>& commands) {
  // A command line of the shell holds at most 128 KiB; a line of names is 100 KiB at most.
  constexpr std::size_t kLongestScript = 120 * 1024;
  int status = 0;
  std::string script;
  for (const std::string& command : commands) {
    if (!script.empty() && script.size() + command.size() + 1 > kLongestScript) {
      status = run_command(script);
      script.clear();
    }
    script += command + "\n";
  }
  if (!script.empty()) status = run_command(script);
  return status;
}

std::optional<std::string> command_output(const std::string& command) {
  const int output = memfd_create("pelmarin-output", MFD_CLOEXEC);
  if (output < 0) return std::nullopt;
  const int status = run_shell(command, {}, output);
  std::optional<std::string> text;
  if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
    text = memory_file_text(output);
  close(output);
  return text;
}

int start_command(const std::string& command) {
  if (interruption_received() != 0) stop_run(interruption_received());
  // Without the file in memory the command writes to the error stream itself.
  const int messages = memfd_create("pelmarin-messages", MFD_CLOEXEC);
  const pid_t pid = start_shell(command, messages);
  const std::lock_guard<std::mutex> hold(commands_lock);
  if (pid > 0) started.push_back(pid);
  if (pid > 0 && messages >= 0)
    held_messages[pid] = messages;
  else if (messages >= 0)
    close(messages);
  return pid;
}

namespace {

// Writes to the error stream what the command wrote there, then forgets it.
void pass_on_messages(pid_t pid) {
  int held = -1;
  {
    const std::lock_guard<std::mutex> hold(commands_lock);
    const auto at = held_messages.find(pid);
    if (at == held_messages.end()) return;
    held = at->second;
    held_messages.erase(at);
  }
  std::cerr << memory_file_text(held);
  std::cerr.flush();
  close(held);
}

// Forgets a command that has ended or been stopped.
void forget(pid_t pid) {
  const std::lock_guard<std::mutex> hold(commands_lock);
  for (auto at = started.begin(); at != started.end(); ++at)
    if (*at == pid) {
      started.erase(at);
      break;
    }
}

}  // namespace

int finish_command(int pid) {
  if (pid <= 0) return -1;
  const int status = wait_for(pid, {});
  pass_on_messages(pid);
  forget(pid);
  if (interruption_received() != 0) stop_run(interruption_received());
  if (ended_by_interruption(status)) stop_run(WTERMSIG(status));
  return status;
}

void cancel_command(int pid) {
  if (pid <= 0) return;
  kill(-pid, SIGTERM);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  {
    const std::lock_guard<std::mutex> hold(commands_lock);
    const auto held = held_messages.find(pid);
    if (held != held_messages.end()) {
      close(held->second);
      held_messages.erase(held);
    }
  }
  forget(pid);
}

void prepare_launch_environment() {
  const int overwrite = 0;  // a value the user set himself wins
  if (geteuid() == 0) {
    setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", overwrite);
    setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", overwrite);
  }
  setenv("OMPI_MCA_rmaps_base_oversubscribe", "1", overwrite);
  // A process that ends with a non-zero status (a solver without a block when
  // there are more cores than sets) must not make mpirun kill the others.
  setenv("OMPI_MCA_orte_abort_on_non_zero_status", "0", overwrite);
  // With up to two processes mpirun pins them to the first cores, where they
  // queue behind any other work there while the rest of the machine idles.
  setenv("OMPI_MCA_hwloc_base_binding_policy", "none", overwrite);
}

int run_launch(const std::string& command, const std::function<void()>& while_waiting) {
  prepare_launch_environment();
  return run_command(command, while_waiting);
}

namespace {

// The probe of probe_launch_map until launches_here has waited for it, and its answer.
int map_probe = -1;
bool here = false;

}  // namespace

void probe_launch_map(int processes) {
  // mpirun past the limit of open files waits for ever; the launches say why they cannot start.
  if (map_probe >= 0 || !launch_fits(processes)) return;
  prepare_launch_environment();
  // mpirun runs the processes of this machine itself: their daemon is mpirun. Every one of them
  // must say so (a process that does not start says nothing); an mpirun that sets neither
  // variable is taken for one that launches elsewhere.
  const std::string copies = std::to_string(processes);
  map_probe = start_command(
      "( mpirun -np " + copies +
      " sh -c 'd=$OMPI_MCA_orte_local_daemon_uri; [ -n \"$d\" ] && [ \"$d\" = "
      "\"$OMPI_MCA_orte_hnp_uri\" ] && echo here || echo elsewhere' 2>/dev/null </dev/null | "
      "awk -v n=" +
      copies +
      " '$0 == \"here\" { here++ } END { exit !(here == n && NR == n) }' ) >/dev/null 2>&1");
}

bool launches_here() {
  if (map_probe >= 0) {
    const int status = finish_command(map_probe);
    map_probe = -1;
    here = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return here;
}

int run_here(int processes, const std::string& script, const std::function<void()>& while_waiting) {
  // One shell for the processes, all in its process group: an interruption reaches each.
  return run_command("rank=0; while [ $rank -lt " + std::to_string(processes) +
                         " ]; do OMPI_COMM_WORLD_RANK=$rank sh " + script +
                         " & rank=$((rank + 1)); done; wait",
                     while_waiting);
}

int run_parallel(int processes, const std::string& script,
                 const std::function<void()>& while_waiting) {
  if (launches_here()) return run_here(processes, script, while_waiting);
  return run_launch("mpirun -np " + std::to_string(processes) + " sh " + script, while_waiting);
}
