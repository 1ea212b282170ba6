// Compiled programs kept between runs. A generated program's bytes follow from its source text,
// its compile command and the toolchain, and on a small screen the compiles are most of a run's
// time: a program compiled once for a network is copied, not compiled again, by the next run of
// that network.
#pragma once

#include <string>

// Where the programs are kept: $PELMARIN_COMPILE_CACHE, else $XDG_CACHE_HOME/pelmarin, else
// $HOME/.cache/pelmarin, made (0700) when missing. Empty, so nothing is kept, when the variable
// is "off" or empty, or when the directory is not one that only this user can write: a program
// found there is run.
std::string compile_cache_directory();

// The command line that makes `program` in the working directory: a copy of the kept program
// when there is one for this compile command, `key_text` and toolchain, else `compile`, whose
// program is then kept. `key_text` is the source text that decides the program's bytes.
// Without a cache directory, or when the toolchain cannot be named, it is `compile` itself.
// `compile` is run with the program's precompiled header when the build prepared one. A program
// the build of Pelmarin compiled (the directory "kept" beside the precompiled headers) is copied
// too, unless nothing is kept. Either way its exit status is the compile's, or 0 for a copy.
// A kept program is copied only when its bytes are those of the SHA-256 kept beside it
// («key».sha256); one that is not (cut short, replaced) is removed, said so in one line on
// standard output, and compiled afresh, as is one kept without a digest. The copy is made here,
// before the command runs, from the bytes that were checked: the command is then ":".
std::string through_compile_cache(const std::string& compile, const std::string& key_text,
                                  const std::string& program);

// What copy_built_program did: `copied`, or why not in `fault` ("" when nothing is kept at
// all, so the build's programs are not used either).
struct BuiltProgram {
  bool copied = false;
  std::string fault;
};

// Copies to `program` the program that the build of Pelmarin compiled from `key_text` with
// `compile`, when its bytes are those of the digest kept beside it; nothing is compiled. A
// program missing there or damaged is left as it is, and `fault` says which, and where. `dir`:
// where the build prepared its files (precompiled_directory()).
BuiltProgram copy_built_program(const std::string& compile, const std::string& key_text,
                                const std::string& program, const std::string& dir);
