/*
 * Turns SIGINT and SIGTERM into a remembered number that the program polls, so the handler itself
 * only stores a value. Stopping happens later, in ordinary code that may print and write files.
 */
#include "run/interruption.h"

#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <iostream>

#include "run/progress.h"

const char* const kInterruptedMarker = "tmp_interrupted_run";

namespace {

volatile sig_atomic_t received = 0;

void remember(int signal_number) {
  if (received == 0) received = signal_number;
}

}  // namespace

void catch_interruptions() {
  struct sigaction action {};
  action.sa_handler = remember;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking wait returns so the signal can be passed on
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int interruption_received() { return received; }

void stop_interrupted(int signal_number) {
  erase_progress_line();
  // The temporary stream closes at the end of this statement, so the marker is written out before
  // the process exits.
  std::ofstream(kInterruptedMarker) << signal_number << "\n";
  std::cout << "---> Run interrupted by " << (signal_number == SIGTERM ? "SIGTERM" : "SIGINT")
            << ": no further step runs. The next executed run in this directory cleans up first."
            << std::endl;
  std::exit(128 + signal_number);
}
