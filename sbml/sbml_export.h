// The network in the tables as an SBML model (Level 3 Version 2, core), for
// the modelling tools that read SBML.
#pragma once

#include <sbml/SBMLDocument.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// The parameter values a model takes, and the condition of the screen they
// come from.
struct SbmlCondition {
  std::vector<double> parameters;         // one value per parameter, in column order
  unsigned long long row = 0;             // its row of the steady-state table; 0 for the starts
  std::vector<std::string> steady_state;  // the row's steady state per node, as the table has it
};

// The input file's name without its ".inp": the model's name.
std::string without_inp(const std::string& name);

// Every parameter at the start of its screening range.
SbmlCondition start_values();

// Why the network's names cannot all be ids of one model (species and
// parameters share one name space); empty when they can.
std::string sbml_name_clash();

// One species per node, one global parameter per parameter, and per node a
// production and a degradation reaction whose rates add up to the node's
// equation. `input_name` is the input file's name, for the model's name and
// notes.
std::unique_ptr<SBMLDocument> sbml_document(const SbmlCondition& condition,
                                            const std::string& input_name);

// Runs libSBML's consistency checks on the document: one line per error
// (warnings pass).
std::vector<std::string> sbml_errors(SBMLDocument& document);
