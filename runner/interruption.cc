#include "runner/interruption.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "network/exit_status.h"
#include "runner/progress.h"

const char* const kInterruptedMarker = "tmp_interrupted_run";

static_assert(exit_status::kInterruptedBySIGINT == 128 + SIGINT &&
                  exit_status::kInterruptedBySIGTERM == 128 + SIGTERM &&
                  exit_status::kInterruptedBySIGHUP == 128 + SIGHUP,
              "an interrupted run ends with 128 + the signal number");

namespace {

volatile sig_atomic_t received = 0;

// The signals a run catches, and SIGPIPE, which it ignores.
const int kCaught[] = {SIGINT, SIGTERM, SIGHUP};

// Signals that were ignored when Pelmarin started (nohup, a background job of a shell): they
// stay ignored, for Pelmarin and for every program it starts.
bool ignored_at_start[NSIG] = {};

bool was_ignored(int signal_number) {
  struct sigaction current {};
  sigaction(signal_number, nullptr, &current);
  return current.sa_handler == SIG_IGN;
}

void remember(int signal_number) {
  if (received == 0) received = signal_number;
}

const char* signal_name(int signal_number) {
  switch (signal_number) {
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "SIGINT";
  }
}

}  // namespace

bool MarkedRun::has_finished(const std::string& stage) const {
  for (const std::string& done : finished)
    if (done == stage) return true;
  return false;
}

void mark_run_begun(const MarkedRun& run) {
  std::ofstream marker(kInterruptedMarker, std::ios::trunc);
  marker << "cpus " << run.cpus << "\n";
  marker << "varied";
  for (std::size_t index : run.varied_indexes) marker << " " << index;
  marker << "\n";
  if (!run.input_digest.empty()) marker << "input " << run.input_digest << "\n";
  if (run.starts >= 0) marker << "starts " << run.starts << "\n";
  if (!run.design.empty()) marker << "design " << run.design << "\n";
  for (const std::string& stage : run.finished) marker << "finished " << stage << "\n";
}

void mark_stage_finished(const std::string& stage) {
  const int fd = open(kInterruptedMarker, O_WRONLY | O_APPEND);
  if (fd < 0) return;
  const std::string line = "finished " + stage + "\n";
  if (write(fd, line.data(), line.size()) < 0) {
    // A marker that cannot grow makes a resumed run redo the stage: nothing is lost.
  }
  close(fd);
}

bool read_marker(MarkedRun* run) {
  std::ifstream marker(kInterruptedMarker);
  if (!marker.good()) return false;
  *run = MarkedRun{};
  std::string line;
  while (std::getline(marker, line)) {
    std::istringstream fields(line);
    std::string key;
    fields >> key;
    if (key == "cpus") {
      long long cpus = 0;
      if (fields >> cpus && cpus > 0) run->cpus = cpus;
    } else if (key == "varied") {
      std::size_t index = 0;
      while (fields >> index) run->varied_indexes.push_back(index);
    } else if (key == "input") {
      fields >> run->input_digest;
    } else if (key == "starts") {
      int starts = -1;
      if (fields >> starts && starts >= 0) run->starts = starts;
    } else if (key == "design") {
      std::getline(fields >> std::ws, run->design);
    } else if (key == "finished") {
      std::string stage;
      if (fields >> stage) run->finished.push_back(stage);
    }
  }
  return true;
}

void remove_marker() { std::remove(kInterruptedMarker); }

void catch_interruptions() {
  struct sigaction action {};
  action.sa_handler = remember;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking wait returns so the signal can be passed on
  // A closed terminal or a lost ssh session (SIGHUP): the run stops like on Ctrl-C.
  for (int signal_number : kCaught) {
    ignored_at_start[signal_number] = was_ignored(signal_number);
    if (!ignored_at_start[signal_number]) sigaction(signal_number, &action, nullptr);
  }
  // A reader of standard output that quits must not end the run: the output goes on to
  // standard error (runner/output.h).
  ignored_at_start[SIGPIPE] = was_ignored(SIGPIPE);
  signal(SIGPIPE, SIG_IGN);
}

void restore_signals_for_program() {
  for (int signal_number : kCaught)
    if (!ignored_at_start[signal_number]) signal(signal_number, SIG_DFL);
  // The shell's pipelines (`ls | grep`) rely on SIGPIPE ending the writer.
  if (!ignored_at_start[SIGPIPE]) signal(SIGPIPE, SIG_DFL);
}

int interruption_received() { return received; }

bool is_interruption(int signal_number) {
  return signal_number == SIGINT || signal_number == SIGTERM || signal_number == SIGHUP;
}

void stop_interrupted(int signal_number) {
  erase_progress_line();
  // Interrupted before the module steps began there is nothing to clean, but
  // an empty marker costs the next run nothing.
  if (!std::ifstream(kInterruptedMarker).good()) std::ofstream(kInterruptedMarker) << "";
  std::cout << "---> Run interrupted by " << signal_name(signal_number)
            << ": no further step runs. The next executed run in this directory cleans up first."
            << std::endl;
  std::exit(128 + signal_number);
}
