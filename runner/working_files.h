// Naming the files a run creates in the working directory. The directory is
// the user's: every command that moves, removes or collects files names them
// one by one, so that a file of the user is never touched whatever its name.
#pragma once

#include <string>
#include <vector>

// Where the initial cleaning counts the module directories of a previous run.
extern const char* const kCleaningCountFile;

// The entries of the working directory (or of `dir`) named «prefix»«k» for k = 1 … count
// (k without leading zeros), in the order the shell sorts names: 1, 10, 11, …,
// 2, …. Only the directory is listed, so a large count costs nothing.
std::vector<std::string> numbered_files(const std::string& prefix, long long count,
                                        const std::string& dir = ".");

// Those of the names that name an entry of the working directory, in order.
std::vector<std::string> existing_files(const std::vector<std::string>& names);

// Runs "head 'name' … tail" (each name quoted) through the runner for the names, as many names to
// a command line as fit: the shell takes a command line as one argument, and
// Linux limits an argument to 128 KiB. Runs nothing when there are no names.
void run_on_names(const std::string& head, const std::vector<std::string>& names,
                  const std::string& tail);

// The command lines run_on_names runs.
std::vector<std::string> commands_on_names(const std::string& head,
                                           const std::vector<std::string>& names,
                                           const std::string& tail);

// Writes the files one after another into `path`; an empty file when there are none.
void concatenate_into(const std::vector<std::string>& names, const std::string& path);
// The command lines concatenate_into runs.
std::vector<std::string> concatenation_into(const std::vector<std::string>& names,
                                            const std::string& path);
