// Pelmarin --import FILE: another tool's network as a Pelmarin input file; and
// Pelmarin --export-topology INPUT_FILE: the network of an input file as those tools' files.
#pragma once

#include <optional>
#include <string>
#include <vector>

// `arguments` are the words after --import: FILE [-o OUT.inp] [--force] [--dual both].
// Writes the input file (FILE's name with .inp, in the working directory, unless -o names
// it), then reads and checks it as a run does. Returns 0, or ends the process with the
// status of what went wrong. `cpus` (--cpus N) gives the file's CPUs line.
int import_command(const std::vector<std::string>& arguments, std::optional<int> cpus);

// `arguments` are the words after --export-topology: INPUT_FILE [--force]. Reads and checks
// the input as a run does and writes «name».topo and «name».sif («name» the input's base
// name without .inp) into the working directory.
int export_topology_command(const std::vector<std::string>& arguments);

// The input file an import writes without -o: FILE's base name, its extension replaced by
// ".inp" (or ".inp" added).
std::string imported_input_name(const std::string& file);
