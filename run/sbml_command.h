// Pelmarin --sbml INPUT_FILE [ROW]: the network, at one condition of its
// screen, as an SBML file for other modelling tools.
#pragma once

#include <string>
#include <vector>

// Reads and checks the input as a run does, writes «input name».xml (".inp"
// replaced) in the working directory and prints its name; nothing else is
// written. Without ROW the parameters take the start values of their
// ranges, with ROW those of that row of RESULTS/SteadyState.dat. `arguments`
// are the words after --sbml. Returns 0, or ends the process with the
// status of what went wrong.
int sbml_command(const std::vector<std::string>& arguments);

// The file's name: the input's base name with ".xml" for ".inp" (or added).
std::string sbml_file_name(const std::string& input_path);
