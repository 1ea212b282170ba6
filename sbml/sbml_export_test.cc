// The network as an SBML document, read back and checked with libSBML itself.
#include "sbml/sbml_export.h"

#include <gtest/gtest.h>
#include <sbml/SBMLTypes.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "network/tables.h"
#include "testing/network_builder.h"
#include "testing/sbml_model.h"

namespace {

using Strings = std::vector<std::string>;

// Only inhibitions, a self link (Q ---| Q) and a node without incoming links
// (R), with decay constants from 0.1 to 20 and Hill exponents that are no
// whole numbers.
void build_inhibition_network() {
  // The tables are global, so a build starts by clearing whatever network an earlier test or case
  // left in them.
  clear_test_network();
  // The first number of each triple is the start of the range, the one start_values() takes:
  // beta_P is 0.2 here and in the list of expected start values.
  add_test_node("P", {{"beta", {0.2, 2, 0.8}}, {"delta", {0.1, 3, 20}}});
  add_test_node("Q", {{"beta", {1.5, 2, 1.5}}, {"delta", {20, 2, 20}}});
  add_test_node("R", {{"beta", {0.05, 2, 0.05}}, {"delta", {0.1, 2, 0.1}}});
  // In the ids a link reads source, kind, target: this one gives alpha_RiP, gamma_RiP and eta_RiP.
  // The expected columns keep the order in which the three links are added.
  add_test_link("R", '-', "P",
                {{"alpha", {0.5, 2, 0.5}}, {"gamma", {2, 2, 2}}, {"eta", {2.5, 2, 2.5}}});
  add_test_link("Q", '-', "Q",
                {{"alpha", {3, 2, 3}}, {"gamma", {0.7, 2, 0.7}}, {"eta", {1.3, 2, 5}}});
  add_test_link("P", '-', "Q",
                {{"alpha", {0.25, 2, 0.25}}, {"gamma", {1.1, 2, 1.1}}, {"eta", {0.6, 2, 0.6}}});
}

// A network together with what its document must hold when every parameter is at the start of its
// range.
struct NetworkCase {
  const char* label;
  // Fills the global tables. It has to run before start_values() and sbml_document(), which read
  // them.
  std::function<void()> build;
  // Grouped by kind, not by node or link: the alphas of all links, then the betas and deltas of
  // the nodes, then the gammas and etas of the links.
  Strings parameter_ids;  // in column order
  std::vector<double> start_values;
  // At level 0 an activation term is 0, an inhibition factor is α·γ^η/γ^η = α, and nothing decays.
  // Q, inhibited by itself and by P, is left with 1.5·3·0.25 = 1.125.
  std::vector<double> zero_rates;  // β·Π α of the inhibitions, per node
};

// Stores the builders without running them, so each test calls build() itself, just before it
// makes the document of that case.
const std::vector<NetworkCase>& network_cases() {
  static const std::vector<NetworkCase> cases = {
      {"example",
       build_example_network,
       {"alpha_AaB", "alpha_BaC", "alpha_CiB", "beta_A", "beta_B", "beta_C", "delta_A", "delta_B",
        "delta_C", "gamma_AaB", "gamma_BaC", "gamma_CiB", "eta_AaB", "eta_BaC", "eta_CiB"},
       {1, 1, 1, 0.001, 0.001, 0.001, 1, 1, 1, 1, 1, 1, 1, 1, 1},
       {0.001, 0.001, 0.001}},
      {"inhibitions only, self link, node without incoming links",
       build_inhibition_network,
       {"alpha_RiP", "alpha_QiQ", "alpha_PiQ", "beta_P", "beta_Q", "beta_R", "delta_P", "delta_Q",
        "delta_R", "gamma_RiP", "gamma_QiQ", "gamma_PiQ", "eta_RiP", "eta_QiQ", "eta_PiQ"},
       {0.5, 3, 0.25, 0.2, 1.5, 0.05, 0.1, 20, 0.1, 2, 0.7, 1.1, 2.5, 1.3, 0.6},
       {0.2 * 0.5, 1.5 * 3 * 0.25, 0.05}},
  };
  return cases;
}

// Sends the document through its XML text, so that the tests see what another tool would read.
// libSBML hands over the text as a malloc'ed string, hence free(), and the new document belongs to
// the caller. Parse errors do not throw; they are kept in the returned document.
std::unique_ptr<SBMLDocument> read_back(SBMLDocument& document) {
  char* text = writeSBMLToString(&document);
  std::unique_ptr<SBMLDocument> back(readSBMLFromString(text));
  free(text);
  return back;
}

TEST(SbmlExport, DocumentsPassTheChecksAndHoldTheTables) {
  for (const NetworkCase& c : network_cases()) {
    SCOPED_TRACE(c.label);
    c.build();
    const std::unique_ptr<SBMLDocument> written = sbml_document(start_values(), "net.inp");
    EXPECT_EQ(sbml_errors(*written), Strings{});
    // The tools show warnings as well: there are none either, units included.
    EXPECT_EQ(consistency_messages(*written), Strings{});

    const std::unique_ptr<SBMLDocument> document = read_back(*written);
    // Fatal on failure, since the lines below dereference the model, which a text that failed to
    // parse need not have.
    ASSERT_EQ(document->getNumErrors(), 0u);
    EXPECT_EQ(document->getLevel(), 3u);
    EXPECT_EQ(document->getVersion(), 2u);
    EXPECT_EQ(consistency_messages(*document), Strings{});
    const Model& model = *document->getModel();
    EXPECT_EQ(model.getName(), "net");
    ASSERT_EQ(model.getNumCompartments(), 1u);
    // The loop indexes NODE_NAME by species and uses compartment 0, so both counts must hold
    // before it starts.
    ASSERT_EQ(model.getNumSpecies(), NODE_NAME.size());
    for (unsigned int i = 0; i < model.getNumSpecies(); ++i) {
      const Species& species = *model.getSpecies(i);
      EXPECT_EQ(species.getId(), NODE_NAME[i]);
      EXPECT_EQ(species.getCompartment(), model.getCompartment(0)->getId());
      EXPECT_TRUE(species.isSetInitialAmount());
      EXPECT_EQ(species.getInitialAmount(), 0.0);
      // With this flag set, a species id in a rate formula means its amount, not amount divided by
      // compartment size, which is what the node's equation needs.
      EXPECT_TRUE(species.getHasOnlySubstanceUnits());
      EXPECT_FALSE(species.getConstant());
      // Reactions do not change a boundary species; its level would stay put whatever the
      // production and degradation rates are.
      EXPECT_FALSE(species.getBoundaryCondition());
    }
    Strings ids;
    std::vector<double> values;
    for (unsigned int k = 0; k < model.getNumParameters(); ++k) {
      ids.push_back(model.getParameter(k)->getId());
      values.push_back(model.getParameter(k)->getValue());
      EXPECT_TRUE(model.getParameter(k)->getConstant());
    }
    // Comparing whole lists also catches an extra, missing or reordered parameter.
    EXPECT_EQ(ids, c.parameter_ids);
    // Exact equality on purpose: the values have been through text, so the writer must give enough
    // digits to restore the same double.
    EXPECT_EQ(values, c.start_values);
    EXPECT_EQ(model.getNumReactions(), 2 * NODE_NAME.size());
    // The dynamics sit in the reactions alone; a rule for a species as well would determine it a
    // second time.
    EXPECT_EQ(model.getNumRules(), 0u);
  }
}

// At the zero state the activations and the decay drop out, which leaves the basal levels and the
// alphas of the inhibitions, simple enough to expect almost exact results.
TEST(SbmlExport, RatesAtTheZeroStateAreBasalLevelsTimesInhibitionFactors) {
  for (const NetworkCase& c : network_cases()) {
    SCOPED_TRACE(c.label);
    c.build();
    const std::unique_ptr<SBMLDocument> document = sbml_document(start_values(), "net.inp");
    const std::vector<double> rates =
        species_rates(*document->getModel(), std::vector<double>(NODE_NAME.size(), 0.0));
    ASSERT_EQ(rates.size(), c.zero_rates.size());
    // The tolerance is relative, a few rounding steps of a double, so that a rate of 0.001 is held
    // to the same precision as one of 1.125.
    for (std::size_t i = 0; i < rates.size(); ++i)
      EXPECT_NEAR(rates[i], c.zero_rates[i], 1e-15 * c.zero_rates[i]) << NODE_NAME[i];
  }
}

// Activation term: 0 at s = 0, alpha/2 at s = gamma, and towards alpha for large s.
double act(double alpha, double gamma, double eta, double s) {
  return alpha * std::pow(s, eta) / (std::pow(s, eta) + std::pow(gamma, eta));
}
// Inhibition factor: alpha at s = 0, alpha/2 at s = gamma, and towards 0 for large s. For equal
// parameters act and inh add up to alpha.
double inh(double alpha, double gamma, double eta, double s) {
  return alpha * std::pow(gamma, eta) / (std::pow(s, eta) + std::pow(gamma, eta));
}

// Away from 0 every Hill term counts: the models against the equations
// written out by hand.
TEST(SbmlExport, RatesAwayFromZeroFollowTheEquations) {
  build_inhibition_network();
  const std::unique_ptr<SBMLDocument> inhibited = sbml_document(start_values(), "net.inp");
  // Three different levels, none of them 0 or equal to a gamma, so that a mixed-up regulator
  // changes the result.
  const double p = 0.3, q = 1.7, r = 2.2;
  // Q appears in its own decay and in its own inhibition. R has no regulators, so its rate is just
  // -0.1·2.2 + 0.05 = -0.17.
  const std::vector<double> expected_inhibited = {
      -0.1 * p + 0.2 * inh(0.5, 2, 2.5, r),
      -20 * q + 1.5 * inh(3, 0.7, 1.3, q) * inh(0.25, 1.1, 0.6, p),
      -0.1 * r + 0.05,
  };

  // Activations beside an inhibition, one of them a self link.
  clear_test_network();
  add_test_node("A", {{"beta", {0.02, 2, 0.02}}, {"delta", {0.5, 2, 0.5}}});
  add_test_node("B", {{"beta", {0.1, 2, 0.1}}, {"delta", {4, 2, 4}}});
  add_test_link("A", '+', "B",
                {{"alpha", {2, 2, 2}}, {"gamma", {0.4, 2, 0.4}}, {"eta", {1.7, 2, 1.7}}});
  add_test_link("B", '-', "A",
                {{"alpha", {0.3, 2, 0.3}}, {"gamma", {1.2, 2, 1.2}}, {"eta", {2.2, 2, 2.2}}});
  add_test_link("A", '+', "A",
                {{"alpha", {0.8, 2, 0.8}}, {"gamma", {3, 2, 3}}, {"eta", {0.5, 2, 0.5}}});
  // The first document is still to be evaluated although the tables now hold another network, so a
  // document has to carry its own values.
  const std::unique_ptr<SBMLDocument> mixed = sbml_document(start_values(), "net.inp");
  EXPECT_EQ(consistency_messages(*mixed), Strings{});
  const double a = 0.7, b = 0.9;
  // The inhibition by B multiplies the whole bracket, basal level included, and not just the
  // activation. B has no inhibitor, so its product is empty and counts as 1.
  const std::vector<double> expected_mixed = {
      -0.5 * a + (0.02 + act(0.8, 3, 0.5, a)) * inh(0.3, 1.2, 2.2, b),
      -4 * b + 0.1 + act(2, 0.4, 1.7, a),
  };

  // The cases refer to the documents without owning them; the two unique_ptrs above keep them
  // alive through the loop.
  const struct {
    SBMLDocument& document;
    std::vector<double> state, expected;
  } cases[] = {{*inhibited, {p, q, r}, expected_inhibited}, {*mixed, {a, b}, expected_mixed}};
  for (const auto& c : cases) {
    const std::vector<double> rates = species_rates(*c.document.getModel(), c.state);
    ASSERT_EQ(rates.size(), c.expected.size());
    // Rates can be negative here, hence fabs in the bound. It is wider than at the zero state
    // because the powers may round differently when a formula is arranged another way.
    for (std::size_t i = 0; i < rates.size(); ++i)
      EXPECT_NEAR(rates[i], c.expected[i], 1e-12 * std::fabs(c.expected[i])) << i;
  }
}

TEST(SbmlExport, NotesCarryTheCommentsTheRangesAndTheCondition) {
  build_example_network();
  // Markup characters and text that looks like an entity must come back literally, the empty
  // comment must give no paragraph, and the control character and the byte that is no UTF-8,
  // neither allowed in XML, must each become U+FFFD.
  NETWORK_COMMENTS = {"Feedback & loop &amp; &#1; <b>", "", "caf\xC3\xA9 \x01 \xFF"};
  SbmlCondition condition = start_values();
  condition.row = 4;
  condition.steady_state = {"0.008", "0.00797", "1.2e-05"};
  const std::unique_ptr<SBMLDocument> written = sbml_document(condition, "screen.inp");
  EXPECT_EQ(consistency_messages(*written), Strings{});
  const std::unique_ptr<SBMLDocument> document = read_back(*written);
  const Model& model = *document->getModel();

  const Strings notes = notes_paragraphs(model);
  // Two comments that are not empty, the paragraph with the equation, and the one with the
  // condition.
  ASSERT_EQ(notes.size(), 4u);
  EXPECT_EQ(notes[0], "Feedback & loop &amp; &#1; <b>");
  EXPECT_EQ(notes[1], "caf\xC3\xA9 \xEF\xBF\xBD \xEF\xBF\xBD");
  // rfind from position 0 gives 0 exactly when the paragraph starts with this text; what follows
  // is left open.
  EXPECT_EQ(notes[2].rfind("The network of screen.inp, written by Pelmarin. Every node X follows "
                           "dX/dt = −δ·X + (β + Σ α·S^η/(S^η+γ^η)) · Π α·γ^η/(S^η+γ^η)",
                           0),
            0u)
      << notes[2];
  EXPECT_EQ(notes[3],
            "Parameter values: condition 4 of the screen (row 4 of RESULTS/SteadyState.dat). "
            "Initial amounts 0, as in the screen; the steady state it reached: A = 0.008, B = "
            "0.00797, C = 1.2e-05.");
  EXPECT_EQ(
      notes_paragraphs(*model.getParameter("beta_A")),
      (Strings{"Basal level β of node A.", "Screening range (start:step:stop): 0.001:2:0.1."}));
  // The range 1:2:1 starts where it stops, so the note adds that the parameter is constant.
  EXPECT_EQ(notes_paragraphs(*model.getParameter("eta_CiB")),
            (Strings{"Hill exponent η of link CiB (C ---| B).",
                     "Screening range (start:step:stop): 1:2:1. Constant in the screen."}));
  EXPECT_EQ(notes_paragraphs(*model.getSpecies("C")),
            Strings{"Steady state in condition 4: 1.2e-05."});

  // A condition without a steady state has 0 for every node in the table.
  condition.steady_state = {"0", "0", "0"};
  const std::unique_ptr<SBMLDocument> unsettled = sbml_document(condition, "screen.inp");
  EXPECT_EQ(notes_paragraphs(*unsettled->getModel()->getSpecies("A")),
            Strings{"No steady state was found in condition 4."});
  EXPECT_NE(notes_paragraphs(*unsettled->getModel()).back().find("found no steady state"),
            std::string::npos);
  // Without a condition the species carry no notes.
  const std::unique_ptr<SBMLDocument> starts = sbml_document(start_values(), "screen.inp");
  // start_values() leaves row at 0, which stands for no condition.
  EXPECT_FALSE(starts->getModel()->getSpecies("A")->isSetNotes());
  EXPECT_EQ(notes_paragraphs(*starts->getModel()).back(),
            "Parameter values: the start of every screening range. Initial amounts 0.");
}

TEST(SbmlExport, RegulatorsAreModifiersOfTheProduction) {
  clear_test_network();
  const std::vector<TestParam> node{{"beta", {1, 2, 1}}, {"delta", {1, 2, 1}}};
  const std::vector<TestParam> link{{"alpha", {1, 2, 1}}, {"gamma", {1, 2, 1}}, {"eta", {1, 2, 1}}};
  for (const char* name : {"A", "B", "C"}) add_test_node(name, node);
  add_test_link("A", '+', "C", link);
  add_test_link("B", '-', "C", link);
  // This link and the next use parameter names of their own, so the document is also checked with
  // ids that do not start with alpha, gamma or eta.
  add_test_link("C", '+', "C", {{"k", {1, 2, 1}}, {"g", {1, 2, 1}}, {"h", {1, 2, 1}}});
  add_test_link("A", '-', "C", {{"a2", {1, 2, 1}}, {"g2", {1, 2, 1}}, {"h2", {1, 2, 1}}});
  const std::unique_ptr<SBMLDocument> document = sbml_document(start_values(), "net.inp");
  EXPECT_EQ(consistency_messages(*document), Strings{});
  const Reaction& production = *document->getModel()->getReaction("production_C");
  // Four links enter C but only two modifiers remain: A is listed once for its two links, and C is
  // left out.
  ASSERT_EQ(production.getNumModifiers(), 2u);
  // A both activates and inhibits C: a modifier of no one kind; C is the product itself.
  EXPECT_EQ(production.getModifier(0)->getSpecies(), "A");
  EXPECT_EQ(production.getModifier(0)->getSBOTermID(), "SBO:0000019");
  EXPECT_EQ(production.getModifier(1)->getSpecies(), "B");
  EXPECT_EQ(production.getModifier(1)->getSBOTermID(), "SBO:0000020");
  EXPECT_EQ(production.getProduct(0)->getSpecies(), "C");
  EXPECT_EQ(document->getModel()->getReaction("production_A")->getNumModifiers(), 0u);
}

TEST(SbmlExport, NamesThatCannotAllBeIds) {
  clear_test_network();
  const std::vector<TestParam> link{{"alpha", {1, 2, 1}}, {"gamma", {1, 2, 1}}, {"eta", {1, 2, 1}}};
  add_test_node("A", {{"beta", {1, 2, 1}}, {"delta", {1, 2, 1}}});
  // The second A has other parameter names than the first, so the node name is the one thing that
  // clashes.
  add_test_node("A", {{"b", {1, 2, 1}}, {"d", {1, 2, 1}}});
  add_test_link("A", '+', "A", link);
  EXPECT_EQ(sbml_name_clash(),
            "The node name \"A\" is given to two nodes: an SBML model needs one species per name.");

  clear_test_network();
  add_test_node("A", {{"beta", {1, 2, 1}}, {"delta", {1, 2, 1}}});
  // Parameter beta of node A gets the id beta_A, the very name of this node.
  add_test_node("beta_A", {{"beta", {1, 2, 1}}, {"delta", {1, 2, 1}}});
  add_test_link("A", '+', "beta_A", link);
  EXPECT_EQ(
      sbml_name_clash(),
      "The node name \"beta_A\" is also the name of a parameter: in an SBML model species and "
      "parameters need different ids.");

  // Names that only the document's own ids would take leave those ids a
  // trailing underscore.
  clear_test_network();
  // Each name takes an id the document would give itself: cell the compartment's, production_cell
  // that of the reaction producing cell, and _3_screens the model's, made from "3 screens" because
  // an SBML id has no spaces and cannot start with a digit.
  add_test_node("cell", {{"beta", {1, 2, 1}}, {"delta", {1, 2, 1}}});
  add_test_node("production_cell", {{"beta", {1, 2, 1}}, {"delta", {1, 2, 1}}});
  add_test_node("_3_screens", {{"beta", {1, 2, 1}}, {"delta", {1, 2, 1}}});
  add_test_link("cell", '+', "production_cell", link);
  EXPECT_EQ(sbml_name_clash(), "");
  const std::unique_ptr<SBMLDocument> document = sbml_document(start_values(), "3 screens.inp");
  EXPECT_EQ(consistency_messages(*document), Strings{});
  const Model& model = *document->getModel();
  EXPECT_EQ(model.getId(), "_3_screens_");
  EXPECT_EQ(model.getName(), "3 screens");
  EXPECT_EQ(model.getCompartment(0)->getId(), "cell_");
  EXPECT_EQ(model.getSpecies(0)->getId(), "cell");
  EXPECT_EQ(model.getReaction(0)->getId(), "production_cell_");
  // The reference must lead to the species cell, not to the renamed compartment.
  EXPECT_EQ(model.getReaction(0)->getProduct(0)->getSpecies(), "cell");
  // No node has taken this id, so it gets no underscore.
  EXPECT_NE(model.getReaction("production_production_cell"), nullptr);
}

}  // namespace
