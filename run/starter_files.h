// What Pelmarin writes when it is run without an input file.
#pragma once

#include <string>

// Prints the banner, then writes example_input.inp and README.txt; a file of either name
// whose content differs from the starter text is left as it is, with a line saying so.
void write_starter_files();

// The text of example_input.inp.
std::string example_input_text();
