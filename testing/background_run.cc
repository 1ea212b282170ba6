/*
 * Runs the Pelmarin binary as a child process that a test can feed, signal and wait for, and finds
 * processes through /proc. The constructor forks a shell that becomes the binary and keeps the
 * write end of its input pipe, which answer() uses up in one call. wait() reaps the child and
 * keeps its status for later calls; the destructor kills and reaps a child that wait() never
 * collected.
 */
#include "testing/background_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "testing/daemons.h"
#include "testing/helpers.h"

BackgroundPelmarin::BackgroundPelmarin(const std::string& path, const std::string& args,
                                       const std::string& name, const std::string& before,
                                       bool own_session)
    : name_(name) {
  // Closed on exec, so that a run started later holds no copy of this run's input.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  // The exec puts the binary in the shell's place under the same PID, so signals to pid_ and the
  // status from waitpid() are the binary's own. `args` goes in unquoted, so the shell splits and
  // expands it.
  const std::string command = before + " exec " + std::string(PELMARIN_BINARY) + " " + args +
                              " > " + shell_quote(name + ".out") + " 2> " +
                              shell_quote(name + ".err");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    // The new session's ID equals the child's PID, which is why kill_session() can look it up by
    // pid_.
    if (own_session) setsid();
    // The duplicate does not inherit close-on-exec, so standard input survives the exec.
    dup2(fds[0], STDIN_FILENO);
    close(fds[0]);
    close(fds[1]);
    setenv("PATH", path.c_str(), 1);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[0]);
  input_ = fds[1];
}

BackgroundPelmarin::~BackgroundPelmarin() {
  if (input_ >= 0) close(input_);
  if (!ended_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void BackgroundPelmarin::answer(const std::string& text) {
  if (input_ < 0) return;
  if (write(input_, text.data(), text.size()) < 0) {
    // A run that ended already reads no answer; its status tells.
  }
  close(input_);
  input_ = -1;
}

int BackgroundPelmarin::wait(double seconds) {
  if (ended_) return status_;
  int raw = 0;
  // Set before waiting because both ways out reap the child; the destructor must not signal a PID
  // the system may have reused.
  ended_ = true;
  if (!wait_until([&] { return waitpid(pid_, &raw, WNOHANG) == pid_; }, seconds)) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    return status_ = -1;
  }
  return status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

void BackgroundPelmarin::kill_session(int signal_number) {
  // A shell may start a program between the listing and the signal: again until none is left.
  for (int round = 0; round < 500; ++round) {
    const std::vector<pid_t> left = processes_of_session(pid_);
    // Signals other than SIGKILL get one round; SIGKILL repeats for up to 500 rounds, 10 ms apart.
    if (left.empty() || (signal_number != SIGKILL && round > 0)) return;
    for (pid_t pid : left) kill(pid, signal_number);
    usleep(10000);
  }
}

std::vector<pid_t> processes_of_session(pid_t session) {
  std::vector<pid_t> pids;
  for (const std::string& entry : list_dir("/proc")) {
    if (entry.find_first_not_of("0123456789") != std::string::npos) continue;
    // "pid (name) state ppid pgrp session …": the name may hold blanks and parentheses.
    const std::string stat = read_file("/proc/" + entry + "/stat");
    // The last parenthesis ends the name: "7 (a) b) S 1 7 7" leaves "S 1 7 7", so the session read
    // is 7.
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) continue;
    std::istringstream fields(stat.substr(name_end + 1));
    std::string state;
    long parent = 0, group = 0, its_session = 0;
    if (fields >> state >> parent >> group >> its_session && its_session == session && state != "Z")
      pids.push_back(static_cast<pid_t>(std::stol(entry)));
  }
  return pids;
}

std::string BackgroundPelmarin::out() const { return read_file(name_ + ".out"); }

std::vector<pid_t> processes_in(const std::string& dir) {
  std::vector<pid_t> pids;
  for (const std::string& entry : list_dir("/proc")) {
    if (entry.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(entry));
    if (pid == getpid()) continue;
    char target[4096];
    const ssize_t n = readlink(("/proc/" + entry + "/cwd").c_str(), target, sizeof target - 1);
    const std::string cwd(target, n > 0 ? static_cast<std::size_t>(n) : 0);
    // The added slash keeps /tmp/run10 from counting as inside /tmp/run1.
    if (n > 0 && (cwd == dir || cwd.rfind(dir + "/", 0) == 0)) pids.push_back(pid);
  }
  return pids;
}

pid_t process_in(const std::string& dir, const std::vector<std::string>& words) {
  std::string wanted;
  // The kernel ends each argument in cmdline with a NUL, so the last word needs one too.
  for (const std::string& word : words) wanted += word + '\0';
  for (pid_t pid : processes_in(dir))
    if (read_file("/proc/" + std::to_string(pid) + "/cmdline") == wanted) return pid;
  return 0;
}
