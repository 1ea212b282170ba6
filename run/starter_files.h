// What Pelmarin writes when it is run without an input file.
#pragma once

// Prints the banner, then writes example_input.inp and README.txt.
void write_starter_files();
