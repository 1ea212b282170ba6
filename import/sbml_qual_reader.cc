/*
 * Turns the text of an SBML model into a network in stages, each of which may end the import with
 * a refusal naming a line. libSBML parses the text, then the document is checked for reading
 * errors, a model, its level and the qual package. The declared species become nodes before the
 * transitions are walked, so that every end of a link can be checked against them. Each
 * transition's outputs are gathered first and then crossed with its inputs, whose signs decide
 * between activation, inhibition or both.
 */
#include "import/sbml_qual_reader.h"

#include <sbml/SBMLTypes.h>
#include <sbml/packages/qual/common/QualExtensionTypes.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

// The line is given as text because refuse_at below also takes fixed lines such as "1".
std::string line_text(const SBase& element) { return std::to_string(element.getLine()); }

// The first error of reading the XML or its SBML that leaves the document unusable: a
// fatal one, or XML that is not well-formed (a cut file). An XML declaration without its
// encoding, or an SBML rule broken, leaves what the import reads.
const SBMLError* first_reading_error(SBMLDocument& document) {
  // Broken SBML rules that are not fatal pass here; what the import needs from the model is
  // checked by read_sbml_qual itself.
  for (unsigned int i = 0; i < document.getNumErrors(); ++i) {
    const SBMLError* error = document.getError(i);
    const bool xml = error->isError() && error->getCategory() == LIBSBML_CAT_XML &&
                     error->getErrorId() != MissingXMLEncoding;
    if (error->isFatal() || xml) return error;
  }
  return nullptr;
}

// The root element of an XML text and its line, found by a plain scan: declarations,
// comments and processing instructions skipped.
std::pair<std::string, std::size_t> root_element(const std::string& text) {
  std::size_t at = 0;
  while ((at = text.find('<', at)) != std::string::npos) {
    const std::size_t start = at + 1;
    if (start < text.size() &&
        (std::isalpha(static_cast<unsigned char>(text[start])) != 0 || text[start] == '_')) {
      // The name ends at a blank, a line end, "/" or ">", or at the end of a text cut inside the
      // tag; a prefix such as "sbml:" stays in it.
      std::size_t end = start;
      while (end < text.size() && std::string(" \t\r\n/>").find(text[end]) == std::string::npos)
        ++end;
      return {text.substr(start, end - start),
              1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n'))};
    }
    // Goes on behind this "<", or the search would find the same one for ever.
    at = start;
  }
  // An empty name tells the caller that there is no root element.
  return {"", 1};
}

// Makes a libSBML message fit into one line of a refusal: "\nBad tag.\nSee the rule." becomes "Bad
// tag.".
std::string one_line(std::string text) {
  // Line ends must become blanks before the search for ". ", or a sentence that ends at a line end
  // would not be found.
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  // The first sentence says what is wrong; the rest explains the rule.
  const std::size_t sentence = text.find(". ");
  if (sentence != std::string::npos) text.erase(sentence + 1);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // A message of blanks alone is empty by now, and substr from npos would throw.
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first);
}

}  // namespace

ImportRead read_sbml_qual(const std::string& text, const std::string& shown, DualSign dual) {
  ImportRead read;
  read.network.format = "SBML qual";
  // Returns a copy of read with the refusal set. The nodes and links gathered so far stay in it,
  // so a caller has to look at refused before using the network.
  const auto refuse_at = [&](const std::string& line, const std::string& why) {
    read.refused = import_refusal(shown + ", line " + line + ": " + why + "; nothing written.");
    return read;
  };
  // Tested before parsing, so that a blank file gets a message of its own rather than the
  // parser's.
  if (text.find_first_not_of(" \t\r\n\f\v") == std::string::npos)
    return refuse_at("1", "the file is empty: an SBML file begins with <?xml and holds <sbml>");

  // The caller of readSBMLFromString owns the document. The model, species and transition pointers
  // below belong to it and are valid only while it lives. The text is passed as a C string, so a
  // NUL byte would end it early.
  const std::unique_ptr<SBMLDocument> document(readSBMLFromString(text.c_str()));
  if (const SBMLError* error = first_reading_error(*document))
    return refuse_at(std::to_string(error->getLine()),
                     "the file is no SBML document libSBML can read (" +
                         quoted_from_file(one_line(error->getMessage())) + ")");
  const Model* model = document->getModel();
  // A missing model has three explanations, tried from the plainest: another root element, an
  // error reported by libSBML, or an SBML document that simply has no model.
  if (model == nullptr) {
    const auto [root, line] = root_element(text);
    const std::size_t colon = root.find(':');
    // A namespace prefix does not count: "sbml:sbml" is compared from behind its colon, and a name
    // without a colon from its start.
    if (root.substr(colon == std::string::npos ? 0 : colon + 1) != "sbml")
      return refuse_at(
          std::to_string(line),
          "the document's root element is " +
              (root.empty() ? std::string("missing") : quoted_from_file("<" + root + ">")) +
              ", not <sbml>: the file is no SBML document");
    // A document libSBML does not take for SBML says why in its first error.
    for (unsigned int i = 0; i < document->getNumErrors(); ++i)
      if (document->getError(i)->getSeverity() >= LIBSBML_SEV_ERROR)
        return refuse_at(std::to_string(document->getError(i)->getLine()),
                         "the file is no SBML document libSBML can read (" +
                             quoted_from_file(one_line(document->getError(i)->getMessage())) + ")");
    return refuse_at("1", "the SBML document holds no <model>");
  }
  if (document->getLevel() < 3)
    return refuse_at(line_text(*model), "the model is SBML Level " +
                                            std::to_string(document->getLevel()) +
                                            ", and logical models (the qual package) need Level 3");
  // The plugin is null when the document does not use the package, and the cast keeps it null, so
  // the next test covers that as well as an empty species list.
  const auto* qual = dynamic_cast<const QualModelPlugin*>(model->getPlugin("qual"));
  if (qual == nullptr || qual->getNumQualitativeSpecies() == 0)
    return refuse_at(line_text(*model),
                     "the model holds no qualitative species (SBML qual's "
                     "<qual:listOfQualitativeSpecies>): it is no logical model");

  // Kept beside the network because network.node makes a node of a new name and so cannot tell
  // that a species was never declared.
  std::set<std::string> species;
  for (unsigned int i = 0; i < qual->getNumQualitativeSpecies(); ++i) {
    const QualitativeSpecies* s = qual->getQualitativeSpecies(i);
    if (!s->isSetId() || s->getId().empty())
      return refuse_at(line_text(*s), "a qualitative species without an id");
    species.insert(s->getId());
    read.network.node(s->getId());
  }
  for (unsigned int i = 0; i < qual->getNumTransitions(); ++i) {
    const Transition* transition = qual->getTransition(i);
    // Worded to follow "the transition" in the messages, with or without an id.
    const std::string name =
        transition->isSetId() ? quoted_from_file(transition->getId()) : "without an id";
    // Gathered before any input is read, since each input needs all the targets.
    std::vector<std::size_t> outputs;
    for (unsigned int o = 0; o < transition->getNumOutputs(); ++o) {
      const Output* output = transition->getOutput(o);
      const std::string& id = output->getQualitativeSpecies();
      if (!output->isSetQualitativeSpecies() || species.count(id) == 0)
        return refuse_at(line_text(*output), "a link to nothing: an output of the transition " +
                                                 name + " names the qualitative species " +
                                                 quoted_from_file(id) +
                                                 ", which the model does not declare");
      outputs.push_back(read.network.node(id));
    }
    // A transition with neither inputs nor outputs passes and gives no link, and so does one with
    // outputs alone.
    if (outputs.empty() && transition->getNumInputs() > 0)
      return refuse_at(line_text(*transition),
                       "a link to nothing: the transition " + name + " has inputs but no output");
    for (unsigned int n = 0; n < transition->getNumInputs(); ++n) {
      const Input* input = transition->getInput(n);
      const std::string& id = input->getQualitativeSpecies();
      if (!input->isSetQualitativeSpecies() || species.count(id) == 0)
        return refuse_at(line_text(*input), "a link to nothing: an input of the transition " +
                                                name + " names the qualitative species " +
                                                quoted_from_file(id) +
                                                ", which the model does not declare");
      const InputSign_t sign = input->getSign();
      const bool positive = sign == INPUT_SIGN_POSITIVE;
      const bool negative = sign == INPUT_SIGN_NEGATIVE;
      // A sign that is neither positive nor negative gets past this point only with
      // DualSign::kBoth; the links below rely on that.
      if (!positive && !negative && dual == DualSign::kRefuse) {
        const char* shown_sign = sign == INPUT_SIGN_DUAL      ? "dual"
                                 : sign == INPUT_SIGN_UNKNOWN ? "unknown"
                                                              : "none";
        return refuse_at(line_text(*input),
                         "the input of the species " + quoted_from_file(id) +
                             " into the transition " + name + " has the sign " + shown_sign +
                             ", and every link of Pelmarin activates or inhibits (--dual both "
                             "takes such an input as both an activation and an inhibition)");
      }
      const std::size_t source = read.network.node(id);
      for (std::size_t target : outputs) {
        // The links carry the input's line, not that of the transition or the output.
        const std::size_t line = input->getLine();
        // The tests are negated so that a third kind of sign passes both: positive adds the
        // activation only, negative the inhibition only, and any other sign adds both.
        if (!negative) read.network.add_link(source, target, true, line);
        if (!positive) read.network.add_link(source, target, false, line);
      }
    }
  }
  // Reached with species but no usable transition, such as a model whose transitions have no
  // inputs.
  if (read.network.links.empty())
    return refuse_at(line_text(*model), "the model's transitions give no link");
  return read;
}
