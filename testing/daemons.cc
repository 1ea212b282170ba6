#include "testing/daemons.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "testing/helpers.h"

int free_loopback_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;  // the kernel picks a free one
  socklen_t size = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    close(fd);
    throw std::runtime_error("bind to a free loopback port");
  }
  close(fd);
  return ntohs(address.sin_port);
}

bool wait_until(const std::function<bool()>& done, double seconds, double every) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::duration<double>(every));
  }
  return true;
}

pid_t pid_from_file(const std::string& pid_file) {
  std::ifstream in(pid_file);
  long pid = 0;
  if (!(in >> pid) || pid <= 1) return 0;
  return static_cast<pid_t>(pid);
}

bool process_running(pid_t pid) {
  if (pid <= 0 || kill(pid, 0) != 0) return false;
  // The third field of /proc/PID/stat is the state; the name before it is in
  // parentheses and may hold spaces.
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close_paren = stat.rfind(')');
  return close_paren == std::string::npos || close_paren + 2 >= stat.size() ||
         stat[close_paren + 2] != 'Z';
}

bool stop_daemon(const std::string& pid_file) {
  const pid_t pid = pid_from_file(pid_file);
  if (pid == 0) return false;
  // A daemon is not our child unless it did not fork; reap it if it is.
  const auto ended = [pid] {
    waitpid(pid, nullptr, WNOHANG);
    return !process_running(pid);
  };
  if (!ended()) {
    kill(pid, SIGTERM);
    if (!wait_until(ended, 10)) {
      kill(pid, SIGKILL);
      if (!wait_until(ended, 5)) return false;
    }
  }
  // The PID may be given to another process from now on.
  unlink(pid_file.c_str());
  return true;
}

std::string tail_of(const std::string& path, int lines) {
  return run_program("tail -n " + std::to_string(lines) + " " + shell_quote(path)).out;
}

DaemonGuard::~DaemonGuard() {
  if (pid_from_file(pid_file_) != 0) stop_daemon(pid_file_);
}
