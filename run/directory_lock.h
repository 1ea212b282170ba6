// One run at a time in a working directory. Two runs in one directory would
// write the same working files and collect each other's results.
#pragma once

// The lock file, in the working directory.
extern const char* const kLockFile;

// The outcome of taking the lock: taken, or held by another run; `holder` is
// the process id of that run's Pelmarin while it lives, else 0.
struct DirectoryLock {
  bool taken;
  long holder;
};

// Takes an exclusive flock on kLockFile without waiting. The descriptor stays
// open and is inherited by every process Pelmarin starts, so the programs of
// a run that was killed keep the directory locked until they end. When taken,
// the file holds this process's id and is removed when the process exits.
DirectoryLock lock_working_directory();

// Removes the lock file and gives the lock up; run at exit.
void release_working_directory();
