// One run at a time in a working directory. Two runs in one directory would
// write the same working files and collect each other's results.
#pragma once

// The lock file, in the working directory.
extern const char* const kLockFile;

#include <string>

// The outcome of taking the lock: taken, held by another run, or unavailable.
// `holder` is the process id of the other run's Pelmarin while it lives, else
// 0; `fault`, for a lock that cannot be opened or taken, says why ("cannot be
// opened (Permission denied)"), else it is empty.
struct DirectoryLock {
  bool taken;
  long holder;
  std::string fault;
};

// Takes an exclusive flock on kLockFile without waiting. The descriptor stays
// open and is inherited by every process Pelmarin starts, so the programs of
// a run that was killed keep the directory locked until they end. When taken,
// the file holds this process's id and is removed when the process exits.
// The file is made readable and writable for everyone the umask lets in
// (0666 before it), so the users of a shared directory lock each other out;
// one this user may only read is locked through a read-only descriptor.
// Where the directory takes no file and holds no lock file, no other run can
// be there either: the lock counts as taken (and nothing can be written).
DirectoryLock lock_working_directory();

// Removes the lock file and gives the lock up; run at exit.
void release_working_directory();
