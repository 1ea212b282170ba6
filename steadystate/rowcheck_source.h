// The generated check and second pass SSCHECK.cc and its compilation.
#pragma once

#include <string>

// Writes SSCHECK.cc and compiles it into SSCHECK.
void write_SSCHECK();

// The whole text of SSCHECK.cc for the network in the tables.
std::string sscheck_source();

// The network-dependent lines of SSCHECK.cc, each ended by "\n".
std::string sscheck_assignments();  // "«name» = param[«c»];" per parameter in column order
std::string sscheck_links();        // "{source, target, inhibits, &alpha, &gamma, &eta}," per term
