// The working directory of a fuzz target: the steps it runs write their files
// there, and their console lines go nowhere.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Makes a fresh directory «TMPDIR or /tmp»/«prefix»XXXXXX the working
// directory and sends standard output to /dev/null; aborts when it cannot.
inline void enter_scratch_directory(const std::string& prefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
  if (mkdtemp(dir.data()) == nullptr || chdir(dir.c_str()) != 0) std::abort();
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
}
