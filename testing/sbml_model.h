// Reading back what an SBML document says, with libSBML itself.
#pragma once

#include <sbml/SBMLTypes.h>

#include <string>
#include <vector>

// dX/dt of every species of the model, in its order, at the amounts `state`:
// each reaction's kinetic law, evaluated by libSBML with the model's values,
// times the species' stoichiometry as product less that as reactant.
// Sets the species' initial amounts to `state`.
std::vector<double> species_rates(Model& model, const std::vector<double>& state);

// Every message of libSBML's consistency checks, warnings included.
std::vector<std::string> consistency_messages(SBMLDocument& document);

// The texts of the <p> paragraphs of a component's notes.
std::vector<std::string> notes_paragraphs(const SBase& component);
