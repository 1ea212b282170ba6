#include "steadystate/prebuilt_solver.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <iostream>
#include <map>
#include <vector>

#include "network/columns.h"
#include "network/expand.h"
#include "network/incoming_links.h"
#include "network/tables.h"
#include "runner/compile_cache.h"
#include "runner/precompiled_headers.h"
#include "runner/replacing_file.h"
#include "steadystate/compile_check.h"
#include "steadystate/solver_check.h"
#include "steadystate/solver_template.h"

const char* const kSolverNetworkFile = "SSODE_network.txt";

namespace {

// The prebuilt solver up to the main program. func evaluates what the generated solver's
// equation lines write out, "f[x] =  -δ* y[x] + ( β + α*S^η/( S^η + γ^η ) ... ) *
// α*γ^η/( S^η + γ^η ) ...", one operation after the other in the order C++ takes that line:
// the sum from the left, then every inhibition's factor, its division last. The network is
// read before main, whose text is the generated solver's and takes the counts as given; a
// network file it cannot use ends the program before any set.
const char kFirstHalf[] = R"SSODE(
/* ---- The steady-state solver of every network ---- */
// The network's equations are read from @network_file@ in the working directory.

@headers@
 unsigned int Number_of_Equations = 0; 
 unsigned int Number_of_Parameters = 0; 
 int Number_of_Terms = 0; 
/* ---- Network Parameters ---- */

// the current set, in column order
vector<double> parameter_value;
// every Hill term in the order of the equations: its source node, the columns of its
// alpha, gamma and eta
vector<int> term_source, term_alpha, term_gamma, term_eta;
// every node: the columns of its beta and delta, its counts of activations and inhibitions
vector<int> node_beta, node_delta, node_activations, node_inhibitions;
// gamma^eta of every term, once per parameter set
vector<double> hill_gamma_power;

bool read_count(ifstream& in, long lowest, int& count){long n; if(!(in>>n) || n<lowest || n>1000000) return false; count=(int)n; return true;}

bool read_column(ifstream& in, int& column){return read_count(in, 0, column) && column<(int)Number_of_Parameters;}

bool read_network(const char* path){
ifstream in(path);
int nodes, parameters;
if(!read_count(in, 1, nodes) || !read_count(in, 1, parameters) || !read_count(in, 0, Number_of_Terms)) return false;
Number_of_Equations=nodes; Number_of_Parameters=parameters;
term_source.resize(Number_of_Terms); term_alpha.resize(Number_of_Terms);
term_gamma.resize(Number_of_Terms); term_eta.resize(Number_of_Terms);
for(int k=0;k<Number_of_Terms;k++){
if(!read_count(in, 0, term_source[k]) || term_source[k]>=(int)Number_of_Equations) return false;
if(!read_column(in, term_alpha[k]) || !read_column(in, term_gamma[k]) || !read_column(in, term_eta[k])) return false;}
node_beta.resize(Number_of_Equations); node_delta.resize(Number_of_Equations);
node_activations.resize(Number_of_Equations); node_inhibitions.resize(Number_of_Equations);
long terms=0;
for(int x=0;x<(int)Number_of_Equations;x++){
if(!read_column(in, node_beta[x]) || !read_column(in, node_delta[x])) return false;
if(!read_count(in, 0, node_activations[x]) || !read_count(in, 0, node_inhibitions[x])) return false;
terms += (long)node_activations[x] + node_inhibitions[x];}
string more;
if(terms != Number_of_Terms || (in>>more)) return false;
parameter_value.assign(Number_of_Parameters, 0);
hill_gamma_power.assign(Number_of_Terms, 0);
return true;}

bool network_or_exit(const char* path){
if(!read_network(path)){cerr<<" WARNING ! Could not read the network file : "<<path<<endl;exit(124);}
return true;}

const bool network_read = network_or_exit("@network_file@");

/* ---- Network Parameters ---END */

/* ---- Equations for GSL's ODE solver ---- */

int func (double t, const double y[], double f[], void *par){ 
// S^eta of every term, once per evaluation
double hill_source_power[Number_of_Terms + 1];
for(int k=0;k<Number_of_Terms;k++){hill_source_power[k]=pow(y[term_source[k]],parameter_value[term_eta[k]]);}
int k=0;
for(int x=0;x<(int)Number_of_Equations;x++){
double production = parameter_value[node_beta[x]];
for(int a=0;a<node_activations[x];a++,k++){production = production + parameter_value[term_alpha[k]]*hill_source_power[k]/( hill_source_power[k] + hill_gamma_power[k] );}
for(int m=0;m<node_inhibitions[x];m++,k++){production = production * parameter_value[term_alpha[k]]*hill_gamma_power[k]/( hill_source_power[k] + hill_gamma_power[k] );}
f[x] =  -parameter_value[node_delta[x]]* y[x] + production;}

return GSL_SUCCESS;}

/* ---- Equations for GSL's ODE solver ----END */

@stepper@

)SSODE";

// The current set's values, then the γ^η of every term, as the generated solver's
// assignments and power lines give them.
const char kAssignments[] =
    "for(int c=0;c<Number_of_Parameters;c++){parameter_value[c] = "
    "param[c+counter_shift_param_index];}\n"
    "for(int k=0;k<Number_of_Terms;k++){hill_gamma_power[k]="
    "pow(parameter_value[term_gamma[k]],parameter_value[term_eta[k]]);}\n";

// A filler of whole lines: `text` less its last line end, which the template's line keeps.
std::string lines_of(std::string text) {
  if (!text.empty()) text.pop_back();
  return text;
}

// "«source» «α» «γ» «η»" of a Hill term.
std::string term_line(const IncomingLink& in, const std::map<std::string, std::size_t>& column) {
  std::string line = std::to_string(map_NODE_ID.at(in.source));
  for (const std::string& name : v2_LINKS_PARNAME[in.link])
    line += " " + std::to_string(column.at(name));
  return line + "\n";
}

}  // namespace

std::string prebuilt_ssode_source() {
  return expand(kFirstHalf, {{"headers", lines_of(ssode_headers())},
                             {"stepper", lines_of(ssode_stepper())},
                             {"network_file", kSolverNetworkFile}}) +
         ssode_main_program(kAssignments);
}

std::string solver_network_text() {
  std::map<std::string, std::size_t> column;
  const std::vector<ColumnParameter> columns = parameters_in_column_order();
  for (std::size_t c = 0; c < columns.size(); ++c) column[columns[c].name] = c;
  std::string terms, nodes;
  std::size_t count = 0;
  for (std::size_t x = 0; x < NODE_NAME.size(); ++x) {
    const std::vector<IncomingLink> in = activations(NODE_NAME[x]);
    const std::vector<IncomingLink> out = inhibitions(NODE_NAME[x]);
    for (const std::vector<IncomingLink>* kind : {&in, &out})
      for (const IncomingLink& link : *kind) terms += term_line(link, column);
    count += in.size() + out.size();
    nodes += std::to_string(column.at(v2_NODES_PARNAME[x][0])) + " " +
             std::to_string(column.at(v2_NODES_PARNAME[x][1])) + " " + std::to_string(in.size()) +
             " " + std::to_string(out.size()) + "\n";
  }
  return std::to_string(NODE_NAME.size()) + " " + std::to_string(columns.size()) + " " +
         std::to_string(count) + "\n" + terms + nodes;
}

bool prebuilt_solver_pays() {
  return screened_sets() / std::max(1, number_of_CPUs) < kCompiledSolverFromSetsPerProcess;
}

bool use_prebuilt_SSODE() {
  if (!write_replacing(kSolverNetworkFile, solver_network_text()).empty()) return false;
  const BuiltProgram built = copy_built_program(
      solver_compile_command(true), prebuilt_ssode_source(), "SSODE", precompiled_directory());
  if (built.copied) return true;
  if (!built.fault.empty())
    std::cout << "---> The solver built with Pelmarin " << built.fault
              << ": SSODE is compiled for this network" << std::endl;
  std::remove(kSolverNetworkFile);
  return false;
}
