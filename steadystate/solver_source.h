// The generated steady-state solver SSODE.cc and its compile check.
#pragma once

#include <string>

// Writes SSODE.cc; puts the prebuilt solver in place when the screen is small enough for it to
// pay, else compiles SSODE.cc and warns when the compiler complains.
void write_SSODE();

// The whole text of SSODE.cc for the network in the tables.
std::string ssode_source();

// The part of SSODE.cc that decides the compiled solver: the source without the listing of the
// ranges in its first comment (its lines kept as empty lines), so a screen of the same network
// with other ranges finds the solver kept from an earlier run.
std::string solver_key_text(const std::string& source);

// The network-dependent lines of SSODE.cc, each ended by "\n".
std::string ssode_declarations();  // "double «name»;" per parameter in column order
std::string ssode_assignments();   // "«name» = param[«c»];"
// "«name» = param[«c»];" per parameter in column order, for every program that reads a
// parameter row.
std::string parameter_assignments();
std::string ssode_equations();  // "f[«x»] = ..." per node in node order
