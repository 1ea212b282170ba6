// The text of SSODE.cc: the whole file for the example network, and the
// network-dependent lines for the shapes a node's equation can take.
#include "steadystate/solver_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/expected_text.h"
#include "testing/helpers.h"
#include "testing/network_builder.h"

namespace {

// This compares the whole file byte for byte, so a change to any fixed text that ends up in
// SSODE.cc, even a blank at a line end, needs the same change in the expected file.
TEST(SolverSource, ExampleNetworkGolden) {
  // The source functions take no network argument; they read the shared tables, so the network
  // must be built before they are called.
  build_example_network();
  // SSODE.cc for the example network (A ---> B, B ---> C, C ---| B).
  EXPECT_EQ(ssode_source(), expected_text("steadystate/testdata/SSODE.cc.expected"));
}

TEST(SolverSource, ExampleDeclarationsAndAssignments) {
  build_example_network();
  // Columns are grouped by parameter, not by node or link: the links' first parameter, then the
  // nodes' parameters, then the links' remaining ones. Three links with three parameters and three
  // nodes with two give 15 columns, and gamma_BaC lands in column 10.
  const std::vector<std::string> names = {
      "alpha_AaB", "alpha_BaC", "alpha_CiB", "beta_A",  "beta_B",
      "beta_C",    "delta_A",   "delta_B",   "delta_C", "gamma_AaB",
      "gamma_BaC", "gamma_CiB", "eta_AaB",   "eta_BaC", "eta_CiB",
  };
  std::string declarations, assignments;
  // The position in the list is the column, so both texts come from one order: c = 3 gives "double
  // beta_A;" and "beta_A = param[3];".
  for (std::size_t c = 0; c < names.size(); ++c) {
    declarations += "double " + names[c] + ";\n";
    assignments += names[c] + " = param[" + std::to_string(c) + "];\n";
  }
  EXPECT_EQ(ssode_declarations(), declarations);
  EXPECT_EQ(ssode_assignments(), assignments);
}

// Link parameters named as the example names them, all constant 1.
const std::vector<TestParam> kLink = {
    {"alpha", {1, 2, 1}}, {"gamma", {1, 2, 1}}, {"eta", {1, 2, 1}}};

// The order of the two parameters matters: beta comes first and so becomes the basal rate, delta
// second and so becomes the decay constant.
void add_node(const std::string& name) {
  add_test_node(name, {{"beta", {1, 2, 1}}, {"delta", {1, 2, 1}}});
}

// Nodes in order, then links as (source, sign, target) in link order.
struct Link {
  std::string source;
  // '+' activates and '-' inhibits; the sign shows up in the parameter names as "a" or "i", so B
  // '-' A gives alpha_BiA.
  char sign;
  std::string target;
};

struct EquationCase {
  const char* name;
  std::vector<std::string> nodes;
  std::vector<Link> links;
  // One line per node in node order, without line ends; the test adds them when it joins the
  // lines.
  std::vector<std::string> equations;
};

// Indices of f and y count nodes, while those of the Hill powers count links in the order they
// were added, wherever the term stands in the equation. With B -| A added first and B -> A second,
// f[0] reads powers [1] in its activation sum and then powers [0] in its inhibition factor.
// Activations are added to the basal rate inside the bracket; each inhibition multiplies the whole
// bracket.
const EquationCase kEquationCases[] = {
    {"no incoming link", {"A"}, {}, {"f[0] =  -delta_A* y[0] + ( beta_A );"}},
    {"inhibitions only",
     {"A", "B"},
     {{"B", '-', "A"}},
     {"f[0] =  -delta_A* y[0] + ( beta_A ) * alpha_BiA*hill_gamma_power[0]/( hill_source_power[0] "
      "+ hill_gamma_power[0] );",
      "f[1] =  -delta_B* y[1] + ( beta_B );"}},
    {"two activations in link order",
     {"A", "B", "C"},
     {{"B", '+', "C"}, {"A", '+', "C"}},
     {"f[0] =  -delta_A* y[0] + ( beta_A );", "f[1] =  -delta_B* y[1] + ( beta_B );",
      "f[2] =  -delta_C* y[2] + ( beta_C + alpha_BaC*hill_source_power[0]/( hill_source_power[0] + "
      "hill_gamma_power[0] ) + alpha_AaC*hill_source_power[1]/( hill_source_power[1] + "
      "hill_gamma_power[1] ) );"}},
    {"two inhibitions in link order",
     {"A", "B", "C"},
     {{"A", '-', "C"}, {"B", '-', "C"}},
     {"f[0] =  -delta_A* y[0] + ( beta_A );", "f[1] =  -delta_B* y[1] + ( beta_B );",
      "f[2] =  -delta_C* y[2] + ( beta_C ) * alpha_AiC*hill_gamma_power[0]/( hill_source_power[0] "
      "+ hill_gamma_power[0] ) * alpha_BiC*hill_gamma_power[1]/( hill_source_power[1] + "
      "hill_gamma_power[1] );"}},
    {"activations before inhibitions whatever the link order",
     {"A", "B"},
     {{"B", '-', "A"}, {"B", '+', "A"}},
     {"f[0] =  -delta_A* y[0] + ( beta_A + alpha_BaA*hill_source_power[1]/( hill_source_power[1] + "
      "hill_gamma_power[1] ) ) * alpha_BiA*hill_gamma_power[0]/( hill_source_power[0] + "
      "hill_gamma_power[0] );",
      "f[1] =  -delta_B* y[1] + ( beta_B );"}},
    {"self link",
     {"A"},
     {{"A", '+', "A"}},
     {"f[0] =  -delta_A* y[0] + ( beta_A + alpha_AaA*hill_source_power[0]/( hill_source_power[0] + "
      "hill_gamma_power[0] ) );"}},
    {"names that extend one another",
     {"Ras", "RasGTP"},
     {{"Ras", '+', "RasGTP"}, {"RasGTP", '-', "Ras"}},
     {"f[0] =  -delta_Ras* y[0] + ( beta_Ras ) * alpha_RasGTPiRas*hill_gamma_power[1]/( "
      "hill_source_power[1] + hill_gamma_power[1] );",
      "f[1] =  -delta_RasGTP* y[1] + ( beta_RasGTP + alpha_RasaRasGTP*hill_source_power[0]/( "
      "hill_source_power[0] + hill_gamma_power[0] ) );"}},
};

TEST(SolverSource, EquationLines) {
  for (const EquationCase& c : kEquationCases) {
    // The cases share the network tables, so without this a case would still hold the nodes and
    // links of the one before.
    clear_test_network();
    for (const std::string& node : c.nodes) add_node(node);
    for (const Link& l : c.links) add_test_link(l.source, l.sign, l.target, kLink);
    EXPECT_EQ(ssode_equations(), join_lines(c.equations)) << c.name;
  }
}

// Each link's powers are taken once where the equations read them: S^eta at every
// evaluation, gamma^eta after the set's assignments, in the order the equations take the links.
TEST(SolverSource, HillPowersOncePerLink) {
  clear_test_network();
  for (const char* node : {"Ras", "RasGTP"}) add_node(node);
  add_test_link("Ras", '+', "RasGTP", kLink);
  add_test_link("RasGTP", '-', "Ras", kLink);
  const std::string source = ssode_source();
  // Each fragment spans several lines, which pins order and adjacency as well as content. Link 1
  // comes first because f[0], the equation of Ras, reads it first. Two nodes with two parameters
  // and two links with three make ten columns, so "param[9];" ends the last assignment; gamma
  // powers taken any earlier would use the previous set's values.
  for (const char* lines :
       {"double hill_source_power[2];\nhill_source_power[1]=pow(y[1],eta_RasGTPiRas);\n"
        "hill_source_power[0]=pow(y[0],eta_RasaRasGTP);\n\nf[0] =",
        "param[9];\nhill_gamma_power[1]=pow(gamma_RasGTPiRas,"
        "eta_RasGTPiRas);\nhill_gamma_power[0]=pow(gamma_RasaRasGTP,eta_RasaRasGTP);\n\n"})
    EXPECT_NE(source.find(lines), std::string::npos) << lines;
  // The search starts at the first equation, which the first fragment above has shown to be
  // present: from there on no power of the state may be taken again.
  EXPECT_EQ(source.find("pow(y[", source.find("f[0] =")), std::string::npos);
}

// Roles go by position: the first link parameter is the factor, the second
// the affinity, the third the exponent; a node's first is the basal rate.
TEST(SolverSource, ParametersNamedInAnotherOrder) {
  clear_test_network();
  add_test_node("A", {{"delta", {1, 2, 1}}, {"beta", {1, 2, 1}}});
  add_test_node("B", {{"delta", {1, 2, 1}}, {"beta", {1, 2, 1}}});
  // By position gamma is the factor here, eta the affinity and alpha the exponent, whatever the
  // names suggest.
  add_test_link("A", '+', "B", {{"gamma", {1, 2, 1}}, {"eta", {1, 2, 1}}, {"alpha", {1, 2, 1}}});
  EXPECT_EQ(ssode_equations(),
            "f[0] =  -beta_A* y[0] + ( delta_A );\n"
            "f[1] =  -beta_B* y[1] + ( delta_B + gamma_AaB*hill_source_power[0]/( "
            "hill_source_power[0] + hill_gamma_power[0] ) );\n");
  // The equations show only the factor by name; affinity and exponent appear where the powers are
  // taken, so those lines are looked up in the whole source.
  const std::string source = ssode_source();
  EXPECT_NE(source.find("\nhill_source_power[0]=pow(y[0],alpha_AaB);\n"), std::string::npos);
  EXPECT_NE(source.find("\nhill_gamma_power[0]=pow(eta_AaB,alpha_AaB);\n"), std::string::npos);
  EXPECT_NE(
      source.find("// dB/dt =  -beta_B*B + ( delta_B + Act(A,gamma_AaB,eta_AaB,alpha_AaB) )\n"),
      std::string::npos);
  // Column order follows position too: gamma, as the first link parameter, leads, and eta and
  // alpha come after the node parameters.
  EXPECT_NE(source.find("double gamma_AaB;\ndouble delta_A;\ndouble delta_B;\ndouble beta_A;\n"
                        "double beta_B;\ndouble eta_AaB;\ndouble alpha_AaB;\n"),
            std::string::npos);
}

// The header shows every range number with at most six significant digits;
// the counts follow the network's size.
TEST(SolverSource, HeaderNumbersAndCounts) {
  clear_test_network();
  add_test_node("X", {{"beta", {1e-05, 2.5, 0.0012345678}}, {"delta", {1, 2, 1}}});
  add_test_node("Y", {{"beta", {1234567, 2, 1234567}}, {"delta", {1, 2, 1}}});
  const std::string source = ssode_source();
  // The fragments include the line ends and blanks around each entry. Six digits turn 0.0012345678
  // into 0.00123457 and 1234567 into 1.23457e+06. With no links the last section closes at once,
  // and two nodes with two parameters each give the count of 4.
  for (const char* line : {"\nX (N0)\n beta_X 1e-05 2.5 0.00123457\n delta_X 1 2 1\n\n",
                           "\nY (N1)\n beta_Y 1.23457e+06 2 1.23457e+06\n delta_Y 1 2 1\n\n",
                           "\n\n\n*** Links ***\n*/\n", "\n const int Number_of_Equations = 2; \n",
                           "\n const int Number_of_Parameters = 4; \n"})
    EXPECT_NE(source.find(line), std::string::npos) << line;
}

}  // namespace
