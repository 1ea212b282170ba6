// Reading the input file into the network tables, and the node and link listing.
#pragma once

#include <string>

// Fills the tables from the input file and prints the listing; ends the
// process on input that is refused. Returns 0.
int reading1(std::string input_path);
