// Reading the input file into the network tables, and the node and link listing.
#pragma once

#include <iosfwd>
#include <string>

#include "network/refusal.h"

// Fills the tables from the input file and prints the listing; ends the
// process on input that is refused. Returns 0.
int reading1(std::string input_path);

// The same without the listing.
void read_network(const std::string& input_path);

// Fills the tables from the input file, or gives why it is refused (the
// tables are then partly filled). Ends nothing: the two steps above end the
// process with what it gives.
Refused load_network(const std::string& input_path);

// The SHA-256 of the input file's bytes that the last load_network read: its tables are their
// content, whatever the file holds later.
const std::string& parsed_input_digest();

// Writes the listing of the nodes and links in the tables, every line flushed.
void print_network_listing(std::ostream& out);
