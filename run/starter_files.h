// What Pelmarin writes when it is run without an input file.
#pragma once

// Prints the banner, then writes example_input.inp and README.txt; a file of either name
// whose content differs from the starter text is left as it is, with a line saying so.
void write_starter_files();
