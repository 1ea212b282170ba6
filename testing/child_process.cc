/*
 * Forks, lets the child run the body with standard output on a pipe, and reads that pipe to its
 * end before reaping the child, so that long output cannot block it.
 */
#include "testing/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <stdexcept>

namespace {
constexpr unsigned kChildSecondsLimit = 60;
}

ChildResult run_in_child(const std::function<void()>& body) {
  // Text still buffered here would be copied by the fork and turn up in the captured output too.
  std::cout.flush();
  std::fflush(stdout);
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    close(fds[0]);
    if (dup2(fds[1], STDOUT_FILENO) < 0) _exit(126);
    close(fds[1]);
    alarm(kChildSecondsLimit);
    body();
    std::cout.flush();
    std::fflush(stdout);
    _exit(0);
  }
  // While the parent held this end open, read would never report the end.
  close(fds[1]);
  ChildResult result{0, ""};
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n > 0) {
      result.out.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) throw std::runtime_error("waitpid");
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.status = 128 + WTERMSIG(status);
  return result;
}
