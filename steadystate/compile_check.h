// Compiling SSODE.cc and telling the user when the compiler complains.
#pragma once

// Runs str_compile_GSL with its error stream in compiler_complains and prints
// a warning when that file is not empty; otherwise removes it.
void compile_and_check_SSODE();
