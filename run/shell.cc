/*
 * Runs a command line in a child /bin/sh and waits for it, either blocked in waitpid or polling so
 * that a callback can run meanwhile. The caller gets the raw wait status, to be taken apart with
 * WIFEXITED and its like, or -1 when fork or waitpid fails. run_launch differs only in first
 * setting Open MPI variables, which the child inherits.
 */
#include "run/shell.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>

namespace {

pid_t start_shell(const std::string& command) {
  // Text still buffered here would otherwise come out after what the command prints.
  std::cout.flush();
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

int wait_blocking(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

int wait_polling(pid_t pid, const std::function<void()>& while_waiting) {
  const timespec pause{0, 50 * 1000 * 1000};
  int status = 0;
  int polls = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return status;
    if (done < 0 && errno != EINTR) return -1;
    // Called at polls 0, 4, 8 and so on: about every 200 ms plus its own running time.
    if (polls++ % 4 == 0) while_waiting();
    nanosleep(&pause, nullptr);
  }
}

}  // namespace

int run_command(const std::string& command) {
  return run_command(command, {});
}

int run_command(const std::string& command,
                const std::function<void()>& while_waiting) {
  const pid_t pid = start_shell(command);
  if (pid < 0) return -1;
  return while_waiting ? wait_polling(pid, while_waiting) : wait_blocking(pid);
}

void prepare_launch_environment() {
  const int overwrite = 0;  // a value the user set himself wins
  if (geteuid() == 0) {
    setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", overwrite);
    setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", overwrite);
  }
  setenv("OMPI_MCA_rmaps_base_oversubscribe", "1", overwrite);
}

int run_launch(const std::string& command,
               const std::function<void()>& while_waiting) {
  prepare_launch_environment();
  return run_command(command, while_waiting);
}
