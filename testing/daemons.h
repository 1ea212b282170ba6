// Helpers for tests that start real daemons on this machine: free loopback
// ports, waiting with a limit, and stopping a daemon by the PID in its pid file.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>

// Stops the daemon of a pid file when the scope ends, however a test leaves it.
class DaemonGuard {
 public:
  explicit DaemonGuard(std::string pid_file) : pid_file_(std::move(pid_file)) {}
  ~DaemonGuard();
  DaemonGuard(const DaemonGuard&) = delete;
  DaemonGuard& operator=(const DaemonGuard&) = delete;

 private:
  std::string pid_file_;
};

// A TCP port on 127.0.0.1 that nothing listens on at the moment of asking.
// Another process may take it before the daemon does: a daemon that fails to
// bind is restarted with fresh ports.
int free_loopback_port();

// Calls `done` every `every` seconds (50 ms unless given) until it returns true or `seconds`
// have passed.
bool wait_until(const std::function<bool()>& done, double seconds, double every = 0.05);

// The PID a daemon wrote into its pid file, or 0 when there is none yet.
pid_t pid_from_file(const std::string& pid_file);

// Whether the process exists and has not ended (a zombie counts as ended).
bool process_running(pid_t pid);

// Sends SIGTERM to the PID in the pid file and waits up to ten seconds for
// the process to end, then sends SIGKILL; removes the pid file once the
// process has ended. Returns false when it still runs or there is no pid file.
bool stop_daemon(const std::string& pid_file);

// The last `lines` lines of a file, for a failure message.
std::string tail_of(const std::string& path, int lines = 20);
