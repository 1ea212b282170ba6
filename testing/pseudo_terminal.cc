/*
 * Forks a child onto a new pseudo-terminal, redirects its standard input and output so that
 * standard error still reaches the terminal, and runs the body there. The parent alternates
 * between reading the master side and asking waitpid whether the child has ended, then turns the
 * wait status into a shell-style number. The loop is left once the child has been reaped and a
 * further poll yields no more data.
 */
#include "testing/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <stdexcept>

TerminalResult run_on_terminal(
    const std::function<void()>& body, const std::string& output_file, unsigned seconds_limit,
    const std::function<void(const std::string& terminal, pid_t child)>& on_output) {
  // Flushed before the fork: the child would otherwise inherit buffered text and write it a second
  // time at its own flush.
  std::cout.flush();
  std::fflush(stdout);
  std::fflush(stderr);
  termios settings{};
  cfmakeraw(&settings);  // the bytes as the program wrote them
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, &settings, nullptr);
  if (pid < 0) throw std::runtime_error("forkpty");
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(126);
    close(in);
    close(out);
    alarm(seconds_limit);
    body();
    std::cout.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(0);
  }
  TerminalResult result{0, ""};
  char buffer[4096];
  int status = 0;
  bool ended = false;
  // Reads while the child runs; once it has ended, what is left in the terminal's buffer.
  for (;;) {
    pollfd ready{master, POLLIN, 0};
    const int polled = poll(&ready, 1, ended ? 0 : 100);
    if (polled < 0 && errno == EINTR) continue;
    bool hung_up = false;
    if (polled > 0) {
      if ((ready.revents & POLLIN) != 0) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0) {
          result.terminal.append(buffer, static_cast<std::size_t>(n));
          // Not called once the child is reaped, as its process id may by then belong to another
          // process.
          if (on_output && !ended) on_output(result.terminal, pid);
          continue;
        }
        if (n < 0 && errno == EINTR) continue;
      }
      hung_up = true;  // the terminal's last holder closed it: the child ends, if it has not
    }
    if (ended) break;
    // After a hang-up the wait blocks, since poll would return at once every time and the loop
    // would spin.
    const pid_t done = waitpid(pid, &status, hung_up ? 0 : WNOHANG);
    if (done == pid) ended = true;
    if (done < 0 && errno != EINTR) throw std::runtime_error("waitpid");
  }
  close(master);
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.status = 128 + WTERMSIG(status);
  return result;
}
