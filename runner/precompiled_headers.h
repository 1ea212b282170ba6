// Headers of the generated programs, precompiled when Pelmarin is built. Reading the standard
// and GSL headers is half of a generated program's compile or more; a compile given their
// precompiled form makes the same program, byte for byte, in less time.
#pragma once

#include <string>
#include <vector>

// A generated program: its name, a text of its source (only the include lines count) and
// every command that can compile it.
struct GeneratedProgram {
  std::string program;
  std::string source;
  std::vector<std::string> compiles;
};

// The source's "#include <...>" lines, in order, each ended by "\n".
std::string include_lines(const std::string& source);

// For each compile command of each program, writes a header with the include lines of the
// program's source into `dir`, named by the program and the command's options, and precompiles
// it for exactly those options beside it (the header's name and ".gch"), all at once. Returns
// what failed, or "".
std::string prepare_precompiled_headers(const std::vector<GeneratedProgram>& programs,
                                        const std::string& dir);

// The directory "precompiled" beside the running executable, where the build prepares the
// headers, or else lib/pelmarin/precompiled under the prefix of an installed one (bin/..), or
// "" when it is missing or another user than this one (or root) could change what
// the compiler finds there.
std::string precompiled_directory();

// Whether `dir` and the directory above it are directories that only this user or root can
// write.
bool only_owner_writes(const std::string& dir);

// `compile` given the header precompiled in `dir` for `program` and the command's options
// (" -include «header»" after its first word g++), or `compile` itself when the command is not
// a g++ command or `dir` holds no such header that only this user or root can write. Should
// g++ find the precompiled form unfit (another compiler since the build), it reads the
// header's text instead: the same program either way.
std::string with_precompiled_header(const std::string& compile, const std::string& program,
                                    const std::string& dir = precompiled_directory());
