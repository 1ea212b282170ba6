/*
 * Builds an SBML Level 3 Version 1 document with the qual package through libSBML's object model
 * and returns its serialised text. The species are added first, all in one compartment, then each
 * transition with its inputs, its single output and a default term. Ids are passed on as the
 * caller gave them, without a look at the species list.
 */
#include "testing/qual_model.h"

#include <sbml/SBMLTypes.h>
#include <sbml/packages/qual/common/QualExtensionTypes.h>

#include <memory>

std::string qual_model_text(const std::vector<std::string>& species,
                            const std::vector<QualTransition>& transitions) {
  SBMLNamespaces namespaces(3, 1, "qual", 1);
  SBMLDocument document(&namespaces);
  document.setPackageRequired("qual", true);
  Model* model = document.createModel();
  model->setId("network");
  Compartment* cell = model->createCompartment();
  cell->setId("cell");
  cell->setConstant(true);
  auto* qual = static_cast<QualModelPlugin*>(model->getPlugin("qual"));
  for (const std::string& id : species) {
    QualitativeSpecies* s = qual->createQualitativeSpecies();
    s->setId(id);
    s->setCompartment("cell");
    s->setConstant(false);
    s->setMaxLevel(1);
  }
  // One counter serves transitions, inputs and outputs, which keeps their numbers distinct: a
  // first transition with two inputs gives t1, in2, in3 and out4, and the next one is t5.
  int count = 0;
  for (const QualTransition& t : transitions) {
    Transition* transition = qual->createTransition();
    transition->setId("t" + std::to_string(++count));
    for (const QualInput& in : t.inputs) {
      Input* input = transition->createInput();
      input->setId("in" + std::to_string(++count));
      input->setQualitativeSpecies(in.species);
      input->setTransitionEffect(INPUT_TRANSITION_EFFECT_NONE);
      if (!in.sign.empty()) input->setSign(InputSign_fromString(in.sign.c_str()));
    }
    Output* output = transition->createOutput();
    output->setId("out" + std::to_string(++count));
    output->setQualitativeSpecies(t.output);
    output->setTransitionEffect(OUTPUT_TRANSITION_EFFECT_ASSIGNMENT_LEVEL);
    // Each output takes level 1 by default: the logical rule is not what is imported.
    DefaultTerm* term = transition->createDefaultTerm();
    term->setResultLevel(0);
  }
  // The returned buffer is allocated with malloc and belongs to the caller, hence free as the
  // deleter; a null result becomes an empty string.
  const std::unique_ptr<char, void (*)(void*)> text(writeSBMLToString(&document), free);
  return text ? std::string(text.get()) : std::string();
}
