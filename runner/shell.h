// The one runner of shell commands. Every command line of the pipeline goes
// through here, so the order of console lines and the launch environment of
// the parallel runs live in one place.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The one quoting of a word for the shell: between single quotes, each single quote of it as
// '\''. Every value from the environment, the input or a file name that a command line holds
// goes through here.
std::string shell_quoted(const std::string& word);

// Flushes standard output, runs the line with /bin/sh -c in the working
// directory and waits for it. Returns the wait status; the module steps do
// not look at it (their reports read the files), the pre-flight probes do.
int run_command(const std::string& command);

// Runs the lines one after the other, each whatever the one before it gave, as run_command
// would run each, but in one shell for as many as fit in its command line: each shell started
// costs some milliseconds, and a run files its working files with dozens of lines. Returns the
// wait status of the last shell.
int run_commands(const std::vector<std::string>& commands);

// Runs the line as run_command does and returns what it wrote to standard output, or nothing
// when it could not run or ended with a non-zero status.
std::optional<std::string> command_output(const std::string& command);

// The same, calling `while_waiting` a few times a second until the command ends.
int run_command(const std::string& command, const std::function<void()>& while_waiting);

// Starts a command line as run_command runs it, without waiting for it, for a step whose
// result is needed only a few steps later. Returns its process id, or -1. Until it is
// finished, an interruption that stops the run stops this command too. What it writes to
// the error stream is held back until it is finished, so that it cannot cut into the lines
// the run prints meanwhile.
int start_command(const std::string& command);

// Waits for a command that start_command started, writes to the error stream what the command
// wrote there, and returns its wait status.
int finish_command(int pid);

// Stops a command that start_command started and is no longer needed, with all its processes,
// and forgets what it wrote to the error stream.
void cancel_command(int pid);

// Sets OpenMPI's own environment for a launch: running as root is allowed when
// the effective user is root, oversubscription is always allowed, one process
// ending with a non-zero status does not abort the others, and no process is
// pinned to a core. A value the user has set himself wins.
void prepare_launch_environment();

// Runs a launcher command line (mpirun) in that environment.
int run_launch(const std::string& command, const std::function<void()>& while_waiting = {});

// Starts, in the launch environment, a launch of `processes` that tells whether mpirun puts every
// process of the run's launches on this machine, run by mpirun itself rather than by a daemon
// it started elsewhere (over ssh, by a resource manager), as its hostfile, allocation and slots
// decide. mpirun's own start and end (its daemon, the session, the mapping) are a few tenths of
// a second of every launch, which a run on one machine need not pay.
void probe_launch_map(int processes);
// Whether that launch answered that they all run here; waits for it the first time. False when
// no probe was started, or when it failed in any way.
bool launches_here();

// Runs `processes` copies of `sh SCRIPT` here, each with the rank mpirun would give it in
// OMPI_COMM_WORLD_RANK, and waits for all, as run_command does.
int run_here(int processes, const std::string& script,
             const std::function<void()>& while_waiting = {});

// The same when launches_here(), otherwise `mpirun -np PROCESSES sh SCRIPT` through
// run_launch. Returns the wait status of the shell or of mpirun.
int run_parallel(int processes, const std::string& script,
                 const std::function<void()>& while_waiting = {});
