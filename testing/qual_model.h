// SBML Level 3 qual models written with libSBML itself, as the model databases and the
// logical modelling tools give them: the test files of the import.
#pragma once

#include <string>
#include <vector>

struct QualInput {
  std::string species;
  std::string sign;  // "positive", "negative", "dual", "unknown", or "" for none
};

struct QualTransition {
  std::string output;
  std::vector<QualInput> inputs;
};

// A model whose qualitative species are `species`, in this order, and whose transitions are
// `transitions`; the species and transitions need not be declared consistently (a test
// may name a species that is not there). The document as libSBML writes it.
std::string qual_model_text(const std::vector<std::string>& species,
                            const std::vector<QualTransition>& transitions);
