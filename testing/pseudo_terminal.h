// A child whose standard error is a real pseudo-terminal, for what a program draws only on a
// terminal (the progress line): everything written to the terminal is collected byte for byte.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

struct TerminalResult {
  int status;            // exit status as the shell sees it; 128+n after signal n
  std::string terminal;  // every byte written to the terminal, in order
};

// Runs `body` in a child on a new pseudo-terminal (its session's controlling terminal, output
// passed as written: no line-end translation), standard input and output from /dev/null and
// to `output_file` unless the body changes them; a body that returns ends the child with
// status 0. A child still running after `seconds_limit` is ended by SIGALRM (status 142).
// `on_output`, when given, is called with what the terminal shows so far and the child's
// process id whenever more arrived, so that a test can act on what is drawn (interrupt the
// run, as a Ctrl-C would, once a line is there).
TerminalResult run_on_terminal(
    const std::function<void()>& body, const std::string& output_file = "/dev/null",
    unsigned seconds_limit = 60,
    const std::function<void(const std::string& terminal, pid_t child)>& on_output = {});
