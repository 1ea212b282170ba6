// Compiling SSODE.cc and telling the user when the compiler complains.
#pragma once

#include <string>

// Runs str_compile_GSL with its error stream in compiler_complains and prints
// a warning when that file is not empty; otherwise removes it. A solver kept
// from an earlier run for the same `key_text` is copied instead.
void compile_and_check_SSODE(const std::string& key_text);
