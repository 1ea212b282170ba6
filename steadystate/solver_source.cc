/*
 * Turns the network tables into the C++ source of the steady-state solver and gets the program
 * SSODE made from it. The listing, overview and equation builders walk the nodes and links and
 * return text, which ssode_source puts into the template and joins to the main program;
 * write_SSODE saves the result and then takes a prebuilt solver or compiles one. The builders
 * share the global tables and hold no state of their own, so the tables must be complete before
 * the first call. Nodes and links are addressed by their position in those tables, and the
 * generated arrays use the same numbers.
 */
#include "steadystate/solver_source.h"

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <vector>

#include "network/columns.h"
#include "network/expand.h"
#include "network/format.h"
#include "network/incoming_links.h"
#include "network/tables.h"
#include "steadystate/compile_check.h"
#include "steadystate/prebuilt_solver.h"
#include "steadystate/solver_template.h"

namespace {

// SSODE.cc up to the main program. A line "@name@" stands for the lines its
// filler below returns (possibly none); @N@ and @P@ are the counts of nodes
// and parameters. Several lines end in blanks; they belong to the text. The
// file includes the POSIX headers for the lock on uncomplete_runs.par.
const char kFirstHalf[] = R"SSODE(
/* ---- Network Components ---- */
/*

*** Nodes ***
@node_listing@


*** Links ***
@link_listing@
*/
/* ---- Network Components ----END */

/* ---- Overview System of Equations (ODE) ---- */

@scheme_overview@

// Where Act(X ---> Y) = Act(X,alpha,gamma,eta) = alpha*X^eta/(X^eta+gamma^eta) 
//   and Inh(X ---| Y) = Inh(X,alpha,gamma,eta) = alpha*gamma^eta/(X^eta+gamma^eta) 

// which gives: 

@parameter_overview@

/* ---- Overview System of Equations (ODE) ----END */

@headers@
 const int Number_of_Equations = @N@; 
 const int Number_of_Parameters = @P@; 
/* ---- Network Parameters ---- */

@declarations@

/* ---- Network Parameters ---END */

/* ---- Equations for GSL's ODE solver ---- */

// gamma^eta of every link, once per parameter set
double hill_gamma_power[@L@];

int func (double t, const double y[], double f[], void *par){ 
// S^eta of every link, once per evaluation
double hill_source_power[@L@];
@source_powers@

@equations@

return GSL_SUCCESS;}

/* ---- Equations for GSL's ODE solver ----END */

@stepper@

)SSODE";

// " «name» «start» «step» «stop»"
std::string range_line(const std::string& name, const std::vector<double>& range) {
  std::string line = " " + name;
  for (double value : range) line += " " + format_double(value);
  return line + "\n";
}

// The start, step and stop values enter the source only here and in link_listing, inside a block
// comment of the generated program. solver_key_text can therefore blank them without touching any
// code.
std::string node_listing() {
  std::string text;
  for (std::size_t i = 0; i < NODE_NAME.size(); ++i) {
    text += NODE_NAME[i] + " (N" + std::to_string(NODE_ID[i]) + ")\n";
    for (std::size_t j = 0; j < v2_NODES_PARNAME[i].size(); ++j)
      text += range_line(v2_NODES_PARNAME[i][j], v3_NODES_PARAMS[i][j]);
    text += "\n";
  }
  return text;
}

std::string link_listing() {
  std::string text;
  for (std::size_t l = 0; l < LINK_NAME.size(); ++l) {
    text += LINK_NAME[l] + " (L" + std::to_string(LINK_ID[l]) + ") " + LINK_SCHEME[l] + "\n";
    for (std::size_t j = 0; j < v2_LINKS_PARNAME[l].size(); ++j)
      text += range_line(v2_LINKS_PARNAME[l][j], v3_LINKS_PARAMS[l][j]);
    text += "\n";
  }
  return text;
}

// The decay term and the opening of the production term: "// dX/dt =  -δ*X + ( β".
std::string overview_start(std::size_t i) {
  // Entry 0 of a node's parameter names is its production β and entry 1 its decay δ, an order
  // equation() relies on as well. The parenthesis stays open so that the caller can add
  // activations before closing it.
  const std::string& x = NODE_NAME[i];
  return "// d" + x + "/dt =  -" + v2_NODES_PARNAME[i][1] + "*" + x + " + ( " +
         v2_NODES_PARNAME[i][0];
}

std::string scheme_overview() {
  std::string text;
  for (std::size_t i = 0; i < NODE_NAME.size(); ++i) {
    text += overview_start(i);
    for (const IncomingLink& a : activations(NODE_NAME[i]))
      text += " + Act(" + LINK_SCHEME[a.link] + ")";
    text += " )";
    for (const IncomingLink& m : inhibitions(NODE_NAME[i]))
      text += " * Inh(" + LINK_SCHEME[m.link] + ")";
    text += "\n";
  }
  return text;
}

// "(«source»,«name»,«name»,«name»)"
std::string overview_arguments(const IncomingLink& in) {
  // The names follow the table's order, which hill_terms reads as α, γ, η; the legend in the
  // template lists its arguments the same way.
  std::string text = "(" + in.source;
  for (const std::string& name : v2_LINKS_PARNAME[in.link]) text += "," + name;
  return text + ")";
}

std::string parameter_overview() {
  std::string text;
  for (std::size_t i = 0; i < NODE_NAME.size(); ++i) {
    text += overview_start(i);
    for (const IncomingLink& a : activations(NODE_NAME[i]))
      text += " + Act" + overview_arguments(a);
    text += " )";
    for (const IncomingLink& m : inhibitions(NODE_NAME[i]))
      text += " * Inh" + overview_arguments(m);
    text += "\n";
  }
  return text;
}

// The Hill terms of a link by position: factor α, affinity γ, exponent η. S^η and γ^η are
// taken once into the link's place of hill_source_power and hill_gamma_power;
// "/( S^η + γ^η )" is shared by both kinds.
struct HillTerms {
  std::string alpha, source_power, gamma_power, denominator;
};

// The subscript is the link's position in the tables, not its LINK_ID, so it stays below the array
// size @L@. An activating link at position 2 ends up as α*hill_source_power[2]/(
// hill_source_power[2] + hill_gamma_power[2] ).
HillTerms hill_terms(const IncomingLink& in) {
  const std::string link = "[" + std::to_string(in.link) + "]";
  HillTerms terms;
  terms.alpha = v2_LINKS_PARNAME[in.link][0];
  terms.source_power = "hill_source_power" + link;
  terms.gamma_power = "hill_gamma_power" + link;
  terms.denominator = "/( " + terms.source_power + " + " + terms.gamma_power + " )";
  return terms;
}

// Activations add to β inside the parenthesis, and inhibitions multiply the closed sum, so one
// strong inhibitor scales down the whole production. A node without incoming links keeps just -δ*y
// + ( β ), whose steady state is β/δ.
std::string equation(std::size_t x) {
  const std::string index = std::to_string(x);
  std::string line = "f[" + index + "] =  -" + v2_NODES_PARNAME[x][1] + "* y[" + index + "] + ( " +
                     v2_NODES_PARNAME[x][0];
  for (const IncomingLink& a : activations(NODE_NAME[x])) {
    const HillTerms t = hill_terms(a);
    line += " + " + t.alpha + "*" + t.source_power + t.denominator;
  }
  line += " )";
  for (const IncomingLink& m : inhibitions(NODE_NAME[x])) {
    const HillTerms t = hill_terms(m);
    line += " * " + t.alpha + "*" + t.gamma_power + t.denominator;
  }
  return line + ";\n";
}

// Every link of an equation, in the order the equations take them.
std::vector<IncomingLink> links_in_equations() {
  // Both power builders go through this list, so every array element that equation() reads gets
  // assigned.
  std::vector<IncomingLink> links;
  for (const std::string& node : NODE_NAME)
    for (const std::vector<IncomingLink>& into : {activations(node), inhibitions(node)})
      links.insert(links.end(), into.begin(), into.end());
  return links;
}

// "hill_source_power[«l»]=pow(y[«s»],«η»);" per link: the powers of an evaluation.
std::string source_power_lines() {
  // These lines stand before the equations in func because y changes with each evaluation. The
  // subscript of y comes from map_NODE_ID while equation() counts positions in NODE_NAME, so the
  // two numberings must agree; a source missing from the map makes at() throw.
  std::string text;
  for (const IncomingLink& in : links_in_equations())
    text += "hill_source_power[" + std::to_string(in.link) + "]=pow(y[" +
            std::to_string(map_NODE_ID.at(in.source)) + "]," + v2_LINKS_PARNAME[in.link][2] +
            ");\n";
  return text;
}

// "hill_gamma_power[«l»]=pow(«γ»,«η»);" per link: the powers of a set, after its assignments.
std::string gamma_power_lines() {
  // γ and η are fixed within a parameter set, so these powers need computing just once per set
  // instead of at every evaluation.
  std::string text;
  for (const IncomingLink& in : links_in_equations())
    text += "hill_gamma_power[" + std::to_string(in.link) + "]=pow(" +
            v2_LINKS_PARNAME[in.link][1] + "," + v2_LINKS_PARNAME[in.link][2] + ");\n";
  return text;
}

// A filler of whole lines: `text` less its last line end, which the template's line keeps.
std::string lines_of(std::string text) {
  // Whatever the last character is, it goes, so the text must end in a line end. The check for
  // empty text matters for a network without links, since pop_back on an empty string is
  // undefined.
  if (!text.empty()) text.pop_back();
  return text;
}

}  // namespace

// The template puts these at file scope, where func can read the values that the assignments
// store.
std::string ssode_declarations() {
  std::string text;
  for (const ColumnParameter& p : parameters_in_column_order()) text += "double " + p.name + ";\n";
  return text;
}

// Column c of the parameter order is read from param[c]. Declarations and assignments take the
// same list, so each name assigned here has been declared.
std::string parameter_assignments() {
  const std::vector<ColumnParameter> columns = parameters_in_column_order();
  std::string text;
  for (std::size_t c = 0; c < columns.size(); ++c)
    text += columns[c].name + " = param[" + std::to_string(c) + "];\n";
  return text;
}

std::string ssode_assignments() { return parameter_assignments(); }

std::string ssode_equations() {
  std::string text;
  for (std::size_t x = 0; x < NODE_NAME.size(); ++x) text += equation(x);
  return text;
}

// @L@ is at least 1 because standard C++ has no arrays of length zero: a network without links
// still declares both power arrays with one unused element.
std::string ssode_source() {
  const Fillers fillers = {
      {"node_listing", lines_of(node_listing())},
      {"link_listing", lines_of(link_listing())},
      {"scheme_overview", lines_of(scheme_overview())},
      {"parameter_overview", lines_of(parameter_overview())},
      {"declarations", lines_of(ssode_declarations())},
      {"equations", lines_of(ssode_equations())},
      {"N", std::to_string(NODE_NAME.size())},
      {"P", std::to_string(parameter_count())},
      {"L", std::to_string(std::max<std::size_t>(LINK_NAME.size(), 1))},
      {"source_powers", lines_of(source_power_lines())},
      {"headers", lines_of(ssode_headers())},
      {"stepper", lines_of(ssode_stepper())},
  };
  // The γ powers must follow the assignments; placed before them, they would be computed from the
  // values of the preceding set.
  return expand(kFirstHalf, fillers) +
         ssode_main_program(ssode_assignments() + gamma_power_lines());
}

// Replaces the listing between the two markers with as many bare line ends as it held. Two
// networks that differ only in their ranges thus give the same text, while the line numbering of
// the code below stays that of SSODE.cc. If a marker is absent or they come in the wrong order,
// the whole source is returned.
std::string solver_key_text(const std::string& source) {
  static const std::string kFrom = "/* ---- Network Components ---- */\n";
  static const std::string kTo = "/* ---- Network Components ----END */";
  const std::size_t from = source.find(kFrom);
  const std::size_t to = source.find(kTo);
  if (from == std::string::npos || to == std::string::npos || to < from) return source;
  const std::size_t inside = from + kFrom.size();
  const std::string listing = source.substr(inside, to - inside);
  return source.substr(0, inside) +
         std::string(std::count(listing.begin(), listing.end(), '\n'), '\n') + source.substr(to);
}

void write_SSODE() {
  const std::string text = ssode_source();
  std::ofstream source("SSODE.cc", std::ios::trunc);
  source << text;
  // Closing flushes the buffered text, so SSODE.cc is complete on disk before a later step reads
  // it.
  source.close();
  // The prebuilt solver is tried only when it pays, and compilation is skipped only when that
  // attempt succeeds. SSODE.cc is written in either case, and cleanup_SSODE later moves it to
  // module_SSODE.
  if (prebuilt_solver_pays() && use_prebuilt_SSODE()) return;
  compile_and_check_SSODE(solver_key_text(text));
}
