// Runs a piece of the program in a forked child, so that a step which ends
// the process can be tested for its exit status and its output.
#pragma once

#include <functional>
#include <string>

struct ChildResult {
  int status;       // exit status as the shell sees it; 128+n after signal n
  std::string out;  // everything the child wrote on standard output
};

// Runs `body` in a child process with standard output captured; a body that
// returns ends the child with status 0. A child still running after a minute
// is ended by SIGALRM (status 142), so a step that loops fails its test
// instead of holding up the suite.
ChildResult run_in_child(const std::function<void()>& body);
