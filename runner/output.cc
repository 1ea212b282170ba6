#include "runner/output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <streambuf>

namespace {

bool moved = false;

void move_to_stderr() {
  if (moved) return;
  moved = true;
  dup2(STDERR_FILENO, STDOUT_FILENO);
}

// Writes everything to descriptor 1, which becomes standard error's once its reader is gone.
// Nothing is left to say where standard error is gone too.
void write_all(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(STDOUT_FILENO, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EPIPE && !moved) {
      move_to_stderr();
    } else {
      return;
    }
  }
}

class FollowingBuffer : public std::streambuf {
 public:
  FollowingBuffer() { setp(buffer_, buffer_ + sizeof buffer_); }

 protected:
  int overflow(int c) override {
    sync();
    if (c != traits_type::eof()) {
      *pptr() = static_cast<char>(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override {
    write_all(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(buffer_, buffer_ + sizeof buffer_);
    return 0;
  }

 private:
  char buffer_[4096];
};

}  // namespace

void follow_stdout_to_stderr_when_closed() {
  // Never destroyed: std::cout is flushed once more after the static objects are gone.
  static FollowingBuffer* const buffer = new FollowingBuffer;
  std::cout.flush();
  std::cout.rdbuf(buffer);
}

bool move_stdout_if_closed() {
  pollfd out{STDOUT_FILENO, 0, 0};
  // A pipe without a reader reports POLLERR whatever events were asked for.
  if (moved || poll(&out, 1, 0) != 1 || (out.revents & POLLERR) == 0) return false;
  std::cout.flush();
  move_to_stderr();
  return true;
}
