#include "steadystate/prebuilt_solver.h"

#include <algorithm>

#include "network/expand.h"
#include "network/tables.h"
#include "steadystate/compile_check.h"
#include "steadystate/solver_check.h"
#include "steadystate/solver_template.h"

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
@reader@
 unsigned int Number_of_Equations = network_N; 
 unsigned int Number_of_Parameters = network_P; 
/* ---- Network Parameters ---- */

// gamma^eta of every term, once per parameter set
vector<double> hill_gamma_power(network_T);

/* ---- Network Parameters ---END */

/* ---- Equations for GSL's ODE solver ---- */

int func (double t, const double y[], double f[], void *par){ 
// S^eta of every term, once per evaluation
double hill_source_power[network_T + 1];
for(int k=0;k<network_T;k++){hill_source_power[k]=pow(y[term_source[k]],parameter_value[term_eta[k]]);}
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
    "for(int c=0;c<network_P;c++){parameter_value[c] = param[c];}\n"
    "for(int k=0;k<network_T;k++){hill_gamma_power[k]="
    "pow(parameter_value[term_gamma[k]],parameter_value[term_eta[k]]);}\n";

// A filler of whole lines: `text` less its last line end, which the template's line keeps.
std::string lines_of(std::string text) {
  if (!text.empty()) text.pop_back();
  return text;
}

}  // namespace

std::string prebuilt_ssode_source() {
  return expand(kFirstHalf, {{"headers", lines_of(ssode_headers())},
                             {"stepper", lines_of(ssode_stepper())},
                             {"reader", lines_of(network_reader_text(kSolverNetworkFile) + "\n")},
                             {"network_file", kSolverNetworkFile}}) +
         ssode_main_program(kAssignments);
}

bool prebuilt_solver_pays() {
  return screened_sets() / std::max(1, number_of_CPUs) < kCompiledSolverFromSetsPerProcess;
}

bool use_prebuilt_SSODE() {
  return use_prebuilt_program("SSODE", solver_compile_command(true), prebuilt_ssode_source(),
                              kSolverNetworkFile);
}
