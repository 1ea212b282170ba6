// Pelmarin running in the background while a test acts on its directory: a
// second run at the same time, a signal in the middle of a stage. Waiting
// with a limit is wait_until of testing/daemons.h.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class BackgroundPelmarin {
 public:
  // Starts the built Pelmarin with `args` in the working directory, PATH set to
  // `path`; standard output and error go to «name».out and «name».err, standard
  // input is a pipe that answer() writes to. `before` is shell text run first in the shell
  // that then becomes Pelmarin (for example "trap '' HUP;"). With `own_session` it leads a
  // session of its own, as a batch job does, so that kill_session() reaches every program it
  // started, whatever process group the runner gives them.
  BackgroundPelmarin(const std::string& path, const std::string& args, const std::string& name,
                     const std::string& before = "", bool own_session = false);
  // A run still going at the end of a test is killed.
  ~BackgroundPelmarin();
  BackgroundPelmarin(const BackgroundPelmarin&) = delete;
  BackgroundPelmarin& operator=(const BackgroundPelmarin&) = delete;

  pid_t pid() const { return pid_; }
  // Writes the text to standard input and closes it.
  void answer(const std::string& text);
  // The status as the shell sees it (128+n after signal n); a run that has not
  // ended after `seconds` is killed and gives -1.
  int wait(double seconds = 300);
  std::string out() const;
  // Sends the signal to every process of the run's session (started with `own_session`), as a
  // batch system ending a job or a node going down ends them all; SIGKILL until none is left.
  void kill_session(int signal_number);

 private:
  std::string name_;
  pid_t pid_ = -1;
  int input_ = -1;
  bool ended_ = false;
  int status_ = -1;
};

// The processes of the session `session`, ended ones (zombies) left out.
std::vector<pid_t> processes_of_session(pid_t session);

// The processes, other than this one, whose working directory is `dir` or lies inside it (R
// works in the module directories).
std::vector<pid_t> processes_in(const std::string& dir);

// The process whose working directory is `dir` and whose command line is
// exactly `words` (its program as started and its arguments), or 0.
pid_t process_in(const std::string& dir, const std::vector<std::string>& words);
