/*
 * Asks libSBML what a model computes and what a document says, so that tests can compare plain
 * numbers and strings. The rates come from adding up reactions one by one, while messages and
 * notes are copied out in document order.
 */
#include "testing/sbml_model.h"

#include <cstddef>

namespace {

// Adds up repeated entries, so a species listed twice with 1 counts as 2; one that is not listed
// gives 0.
double stoichiometry(const ListOf& references, const std::string& species) {
  double total = 0;
  for (unsigned int k = 0; k < references.size(); ++k) {
    const auto* reference = static_cast<const SpeciesReference*>(references.get(k));
    if (reference->getSpecies() == species) total += reference->getStoichiometry();
  }
  return total;
}

}  // namespace

std::vector<double> species_rates(Model& model, const std::vector<double>& state) {
  // Amounts are matched to species by position; at() throws when the state is shorter than the
  // species list.
  for (unsigned int i = 0; i < model.getNumSpecies(); ++i)
    model.getSpecies(i)->setInitialAmount(state.at(i));
  // The evaluator keeps the values of the last model it saw.
  SBMLTransforms::clearComponentValues();
  std::vector<double> rates(model.getNumSpecies(), 0.0);
  for (unsigned int r = 0; r < model.getNumReactions(); ++r) {
    const Reaction* reaction = model.getReaction(r);
    const double rate =
        SBMLTransforms::evaluateASTNode(reaction->getKineticLaw()->getMath(), &model);
    for (unsigned int i = 0; i < model.getNumSpecies(); ++i) {
      const std::string& id = model.getSpecies(i)->getId();
      // For A -> 2 B at rate 3, A gets -3 and B gets +6. A species with equal amounts on both
      // sides cancels to 0.
      rates[i] += rate * (stoichiometry(*reaction->getListOfProducts(), id) -
                          stoichiometry(*reaction->getListOfReactants(), id));
    }
  }
  return rates;
}

std::vector<std::string> consistency_messages(SBMLDocument& document) {
  // The check adds its findings to the document's error log, so messages already logged when the
  // document was read are returned too.
  document.checkConsistency();
  std::vector<std::string> messages;
  for (unsigned int k = 0; k < document.getNumErrors(); ++k)
    messages.push_back(document.getError(k)->getSeverityAsString() + " " +
                       std::to_string(document.getError(k)->getErrorId()) + ": " +
                       document.getError(k)->getMessage());
  return messages;
}

std::vector<std::string> notes_paragraphs(const SBase& component) {
  std::vector<std::string> texts;
  const XMLNode* notes = component.getNotes();
  if (notes == nullptr) return texts;
  for (unsigned int b = 0; b < notes->getNumChildren(); ++b) {
    // Paragraphs are looked for exactly two levels down, inside a body element; a p directly under
    // the notes is not found.
    const XMLNode& body = notes->getChild(b);
    for (unsigned int p = 0; p < body.getNumChildren(); ++p) {
      const XMLNode& paragraph = body.getChild(p);
      if (paragraph.getName() != "p") continue;
      std::string text;
      // Only text directly inside the paragraph is collected, not the text of elements nested in
      // it.
      for (unsigned int c = 0; c < paragraph.getNumChildren(); ++c)
        text += paragraph.getChild(c).getCharacters();
      texts.push_back(text);
    }
  }
  return texts;
}
