#include "sbml/sbml_export.h"

#include <sbml/SBMLTypes.h>

#include <cstdlib>
#include <map>
#include <set>
#include <utility>

#include "network/columns.h"
#include "network/format.h"
#include "network/incoming_links.h"
#include "network/tables.h"
#include "sbml/notes.h"

namespace {

constexpr unsigned int kLevel = 3;
constexpr unsigned int kVersion = 2;
const char kUnits[] = "dimensionless";

// Systems Biology Ontology terms, so that the tools draw the reactions and
// the regulations with their kinds.
constexpr int kSboParameter = 2;      // quantitative systems description parameter
constexpr int kSboModifier = 19;      // modifier (a source that both activates and inhibits)
constexpr int kSboInhibitor = 20;     // inhibitor
constexpr int kSboDegradation = 179;  // degradation
constexpr int kSboProduction = 393;   // production
constexpr int kSboStimulator = 459;   // stimulator

const char kEquation[] =
    "Every node X follows dX/dt = −δ·X + (β + Σ α·S^η/(S^η+γ^η)) · Π α·γ^η/(S^η+γ^η), the sum "
    "over its activating links, the product over its inhibiting links (S the source node's "
    "activity). Its production reaction has the second term as its rate, its degradation "
    "reaction the first.";

using Ast = std::unique_ptr<ASTNode>;

Ast name(const std::string& id) {
  Ast node(new ASTNode(AST_NAME));
  node->setName(id.c_str());
  return node;
}

// The operator applied to the terms; a single term stands for itself.
Ast apply(ASTNodeType_t op, std::vector<Ast> terms) {
  if (terms.size() == 1) return std::move(terms.front());
  Ast node(new ASTNode(op));
  for (Ast& term : terms) node->addChild(term.release());
  return node;
}

Ast apply(ASTNodeType_t op, Ast left, Ast right) {
  std::vector<Ast> terms;
  terms.push_back(std::move(left));
  terms.push_back(std::move(right));
  return apply(op, std::move(terms));
}

Ast power(const std::string& base, const std::string& exponent) {
  return apply(AST_POWER, name(base), name(exponent));
}

// α·S^η/(S^η+γ^η) for an activation, α·γ^η/(S^η+γ^η) for an inhibition;
// the link's parameters by position: α, γ, η.
Ast hill_term(const IncomingLink& in, bool activation) {
  const std::vector<std::string>& p = v2_LINKS_PARNAME[in.link];
  Ast numerator = activation ? power(in.source, p[2]) : power(p[1], p[2]);
  return apply(AST_DIVIDE, apply(AST_TIMES, name(p[0]), std::move(numerator)),
               apply(AST_PLUS, power(in.source, p[2]), power(p[1], p[2])));
}

// (β + Σ Act) · Π Inh
Ast production_rate(std::size_t node) {
  std::vector<Ast> sum;
  sum.push_back(name(v2_NODES_PARNAME[node][0]));
  for (const IncomingLink& in : activations(NODE_NAME[node])) sum.push_back(hill_term(in, true));
  std::vector<Ast> product;
  product.push_back(apply(AST_PLUS, std::move(sum)));
  for (const IncomingLink& in : inhibitions(NODE_NAME[node]))
    product.push_back(hill_term(in, false));
  return apply(AST_TIMES, std::move(product));
}

// The ids the network's own names take, and fresh ones beside them.
class IdSpace {
 public:
  IdSpace() {
    ids_.insert(NODE_NAME.begin(), NODE_NAME.end());
    for (const ColumnParameter& p : parameters_in_column_order()) ids_.insert(p.name);
  }
  // `base`, with underscores appended while a name of the network holds it.
  std::string fresh(std::string base) {
    while (ids_.count(base) > 0) base += "_";
    ids_.insert(base);
    return base;
  }

 private:
  std::set<std::string> ids_;
};

// An id from the input file's name: its characters outside the id form become
// underscores, and a leading digit gets one in front.
std::string id_form(const std::string& text) {
  std::string id;
  for (char c : text) {
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    id += plain ? c : '_';
  }
  if (id.empty() || (id[0] >= '0' && id[0] <= '9')) id = "_" + id;
  return id;
}

void set_notes(SBase& component, const std::vector<std::string>& paragraphs) {
  const XMLNode body = notes_body(paragraphs);
  component.setNotes(&body);
}

// What every parameter does in the model, by its name.
std::map<std::string, std::string> parameter_roles() {
  std::map<std::string, std::string> roles;
  for (std::size_t i = 0; i < NODE_NAME.size(); ++i) {
    roles[v2_NODES_PARNAME[i][0]] = "Basal level β of node " + NODE_NAME[i] + ".";
    roles[v2_NODES_PARNAME[i][1]] = "Decay constant δ of node " + NODE_NAME[i] + ".";
  }
  const char* const link_roles[] = {"Scaling factor α", "Affinity γ", "Hill exponent η"};
  for (std::size_t l = 0; l < LINK_NAME.size(); ++l)
    for (std::size_t j = 0; j < 3; ++j)
      roles[v2_LINKS_PARNAME[l][j]] =
          std::string(link_roles[j]) + " of link " + LINK_NAME[l] + " (" + LINK_SCHEME[l] + ").";
  return roles;
}

std::string range_text(const std::vector<double>& range) {
  std::string text;
  for (double number : range) text += (text.empty() ? "" : ":") + format_double(number);
  return text;
}

void add_parameters(Model& model, const SbmlCondition& condition) {
  const std::map<std::string, std::string> roles = parameter_roles();
  const std::vector<ColumnParameter> columns = parameters_in_column_order();
  for (std::size_t k = 0; k < columns.size(); ++k) {
    Parameter* parameter = model.createParameter();
    parameter->setId(columns[k].name);
    parameter->setValue(condition.parameters.at(k));
    parameter->setConstant(true);
    parameter->setUnits(kUnits);
    parameter->setSBOTerm(kSboParameter);
    std::string range = "Screening range (start:step:stop): " + range_text(*columns[k].range) + ".";
    if (is_constant(*columns[k].range)) range += " Constant in the screen.";
    set_notes(*parameter, {roles.at(columns[k].name), range});
  }
}

// No steady state was reached: the table then holds 0 for every node, which
// no true steady state can be, since β and α are never 0.
bool no_steady_state(const SbmlCondition& condition) {
  for (const std::string& value : condition.steady_state)
    if (std::strtod(value.c_str(), nullptr) != 0) return false;
  return true;
}

void add_species(Model& model, const std::string& compartment, const SbmlCondition& condition) {
  const bool unsettled = no_steady_state(condition);
  for (std::size_t i = 0; i < NODE_NAME.size(); ++i) {
    Species* species = model.createSpecies();
    species->setId(NODE_NAME[i]);
    species->setName(NODE_NAME[i]);
    species->setCompartment(compartment);
    species->setInitialAmount(0);
    species->setHasOnlySubstanceUnits(true);
    species->setBoundaryCondition(false);
    species->setConstant(false);
    if (condition.row == 0) continue;
    const std::string row = std::to_string(condition.row);
    set_notes(*species, {unsettled ? "No steady state was found in condition " + row + "."
                                   : "Steady state in condition " + row + ": " +
                                         condition.steady_state.at(i) + "."});
  }
}

// The role of every source node in the production of `node`.
std::vector<std::pair<std::string, int>> modifiers(const std::string& node) {
  std::vector<std::pair<std::string, int>> found;
  auto add = [&](const std::string& source, int role) {
    if (source == node) return;  // the node is the reaction's product already
    for (auto& entry : found)
      if (entry.first == source) {
        if (entry.second != role) entry.second = kSboModifier;
        return;
      }
    found.push_back({source, role});
  };
  for (const IncomingLink& in : activations(node)) add(in.source, kSboStimulator);
  for (const IncomingLink& in : inhibitions(node)) add(in.source, kSboInhibitor);
  return found;
}

// A one-way reaction that makes `node` (a production) or uses it up (a degradation), at `rate`.
Reaction* add_reaction_of(Model& model, IdSpace& ids, const std::string& kind, int sbo_term,
                          const std::string& node, bool makes, const Ast& rate) {
  Reaction* reaction = model.createReaction();
  reaction->setId(ids.fresh(kind + "_" + node));
  reaction->setName(kind + " of " + node);
  reaction->setReversible(false);
  reaction->setSBOTerm(sbo_term);
  SpeciesReference* species = makes ? reaction->createProduct() : reaction->createReactant();
  species->setSpecies(node);
  species->setStoichiometry(1);
  species->setConstant(true);
  reaction->createKineticLaw()->setMath(rate.get());
  return reaction;
}

void add_reactions(Model& model, IdSpace& ids) {
  for (std::size_t i = 0; i < NODE_NAME.size(); ++i) {
    const std::string& node = NODE_NAME[i];
    Reaction* production =
        add_reaction_of(model, ids, "production", kSboProduction, node, true, production_rate(i));
    for (const auto& modifier : modifiers(node)) {
      ModifierSpeciesReference* reference = production->createModifier();
      reference->setSpecies(modifier.first);
      reference->setSBOTerm(modifier.second);
    }
    add_reaction_of(model, ids, "degradation", kSboDegradation, node, false,
                    apply(AST_TIMES, name(v2_NODES_PARNAME[i][1]), name(node)));
  }
}

std::vector<std::string> model_notes(const SbmlCondition& condition,
                                     const std::string& input_name) {
  std::vector<std::string> paragraphs = NETWORK_COMMENTS;
  paragraphs.push_back("The network of " + input_name + ", written by Pelmarin. " + kEquation);
  if (condition.row == 0) {
    paragraphs.push_back(
        "Parameter values: the start of every screening range. Initial amounts 0.");
    return paragraphs;
  }
  const std::string row = std::to_string(condition.row);
  std::string text = "Parameter values: condition " + row + " of the screen (row " + row +
                     " of RESULTS/SteadyState.dat). Initial amounts 0, as in the screen; ";
  if (no_steady_state(condition)) {
    text += "the screen found no steady state for this condition.";
  } else {
    text += "the steady state it reached:";
    for (std::size_t i = 0; i < NODE_NAME.size(); ++i)
      text += (i == 0 ? " " : ", ") + NODE_NAME[i] + " = " + condition.steady_state.at(i);
    text += ".";
  }
  paragraphs.push_back(text);
  return paragraphs;
}

}  // namespace

std::string without_inp(const std::string& name) {
  const std::string suffix = ".inp";
  if (name.size() > suffix.size() &&
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
    return name.substr(0, name.size() - suffix.size());
  return name;
}

SbmlCondition start_values() {
  SbmlCondition condition;
  for (const ColumnParameter& p : parameters_in_column_order())
    condition.parameters.push_back((*p.range)[0]);
  return condition;
}

std::string sbml_name_clash() {
  std::set<std::string> nodes;
  for (const std::string& node : NODE_NAME)
    if (!nodes.insert(node).second)
      return "The node name \"" + node +
             "\" is given to two nodes: an SBML model needs one species per name.";
  for (const ColumnParameter& p : parameters_in_column_order())
    if (nodes.count(p.name) > 0)
      return "The node name \"" + p.name +
             "\" is also the name of a parameter: in an SBML model species and parameters need "
             "different ids.";
  return "";
}

std::unique_ptr<SBMLDocument> sbml_document(const SbmlCondition& condition,
                                            const std::string& input_name) {
  auto document = std::make_unique<SBMLDocument>(kLevel, kVersion);
  Model* model = document->createModel();
  IdSpace ids;
  const std::string name = without_inp(input_name);
  model->setId(ids.fresh(id_form(name)));
  model->setName(name);
  // The screen works in arbitrary units of activity and time: declaring
  // every quantity dimensionless lets the unit checks of the tools pass.
  model->setTimeUnits(kUnits);
  model->setSubstanceUnits(kUnits);
  model->setExtentUnits(kUnits);
  model->setVolumeUnits(kUnits);
  set_notes(*model, model_notes(condition, input_name));

  Compartment* compartment = model->createCompartment();
  compartment->setId(ids.fresh("cell"));
  compartment->setSize(1);
  compartment->setSpatialDimensions(3.0);
  compartment->setConstant(true);

  add_species(*model, compartment->getId(), condition);
  add_parameters(*model, condition);
  add_reactions(*model, ids);
  return document;
}

std::vector<std::string> sbml_errors(SBMLDocument& document) {
  // libSBML's unit checks evaluate every Hill exponent against all the
  // model's values, in time growing with links times parameters (seconds for
  // a thousand links). Every quantity is dimensionless, so units cannot
  // disagree; the tests run those checks too.
  document.setConsistencyChecks(LIBSBML_CAT_UNITS_CONSISTENCY, false);
  document.checkConsistency();
  std::vector<std::string> errors;
  for (unsigned int k = 0; k < document.getNumErrors(); ++k) {
    const SBMLError* error = document.getError(k);
    if (error->isError() || error->isFatal())
      errors.push_back("SBML error " + std::to_string(error->getErrorId()) + ": " +
                       error->getMessage());
  }
  return errors;
}
