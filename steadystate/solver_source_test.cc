// The text of SSODE.cc: the whole file for the example network, and the
// network-dependent lines for the shapes a node's equation can take.
#include "steadystate/solver_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/helpers.h"
#include "testing/network_builder.h"

namespace {

// SSODE.cc for the example network (A ---> B, B ---> C, C ---| B).
const std::vector<std::string> kExampleSSODE = {
    "",
    "/* ---- Network Components ---- */",
    "/*",
    "",
    "*** Nodes ***",
    "A (N0)",
    " beta_A 0.001 2 0.1",
    " delta_A 1 2 1",
    "",
    "B (N1)",
    " beta_B 0.001 2 0.001",
    " delta_B 1 2 1",
    "",
    "C (N2)",
    " beta_C 0.001 2 0.001",
    " delta_C 1 2 1",
    "",
    "",
    "",
    "*** Links ***",
    "AaB (L0) A ---> B",
    " alpha_AaB 1 2 1",
    " gamma_AaB 1 2 1",
    " eta_AaB 1 2 1",
    "",
    "BaC (L1) B ---> C",
    " alpha_BaC 1 2 1",
    " gamma_BaC 1 2 1",
    " eta_BaC 1 2 1",
    "",
    "CiB (L2) C ---| B",
    " alpha_CiB 1 2 1",
    " gamma_CiB 1 2 1",
    " eta_CiB 1 2 1",
    "",
    "*/",
    "/* ---- Network Components ----END */",
    "",
    "/* ---- Overview System of Equations (ODE) ---- */",
    "",
    "// dA/dt =  -delta_A*A + ( beta_A )",
    "// dB/dt =  -delta_B*B + ( beta_B + Act(A ---> B) ) * Inh(C ---| B)",
    "// dC/dt =  -delta_C*C + ( beta_C + Act(B ---> C) )",
    "",
    "// Where Act(X ---> Y) = Act(X,alpha,gamma,eta) = alpha*X^eta/(X^eta+gamma^eta) ",
    "//   and Inh(X ---| Y) = Inh(X,alpha,gamma,eta) = alpha*gamma^eta/(X^eta+gamma^eta) ",
    "",
    "// which gives: ",
    "",
    "// dA/dt =  -delta_A*A + ( beta_A )",
    "// dB/dt =  -delta_B*B + ( beta_B + Act(A,alpha_AaB,gamma_AaB,eta_AaB) ) * "
    "Inh(C,alpha_CiB,gamma_CiB,eta_CiB)",
    "// dC/dt =  -delta_C*C + ( beta_C + Act(B,alpha_BaC,gamma_BaC,eta_BaC) )",
    "",
    "/* ---- Overview System of Equations (ODE) ----END */",
    "",
    "#include <stdio.h>",
    "#include <gsl/gsl_matrix.h>",
    "#include <gsl/gsl_odeiv2.h>",
    "#include <fstream>",
    "#include <iostream>",
    "#include <vector>",
    "#include <math.h>",
    "#include <string.h>",
    "#include <iomanip>",
    "#include <fcntl.h>",
    "#include <sys/file.h>",
    "#include <unistd.h>",
    "using namespace std;",
    "/* ---- Simulation Parameters ---- */",
    " double t0  = 0.0; ",
    " double h  = 1; ",
    " double tmax = 5000.0; ",
    " int Stabilization_threshold = 100; ",
    " const int Number_of_Equations = 3; ",
    " const int Number_of_Parameters = 15; ",
    "/* ---- Network Parameters ---- */",
    "",
    "double alpha_AaB;",
    "double alpha_BaC;",
    "double alpha_CiB;",
    "double beta_A;",
    "double beta_B;",
    "double beta_C;",
    "double delta_A;",
    "double delta_B;",
    "double delta_C;",
    "double gamma_AaB;",
    "double gamma_BaC;",
    "double gamma_CiB;",
    "double eta_AaB;",
    "double eta_BaC;",
    "double eta_CiB;",
    "",
    "/* ---- Network Parameters ---END */",
    "",
    "/* ---- Equations for GSL's ODE solver ---- */",
    "",
    "int func (double t, const double y[], double f[], void *par){ ",
    "",
    "f[0] =  -delta_A* y[0] + ( beta_A );",
    "f[1] =  -delta_B* y[1] + ( beta_B + alpha_AaB*pow(y[0],eta_AaB)/( pow(y[0],eta_AaB) + "
    "pow(gamma_AaB,eta_AaB) ) ) * alpha_CiB*pow(gamma_CiB,eta_CiB)/( pow(y[2],eta_CiB) + "
    "pow(gamma_CiB,eta_CiB) );",
    "f[2] =  -delta_C* y[2] + ( beta_C + alpha_BaC*pow(y[1],eta_BaC)/( pow(y[1],eta_BaC) + "
    "pow(gamma_BaC,eta_BaC) ) );",
    "",
    "return GSL_SUCCESS;}",
    "",
    "/* ---- Equations for GSL's ODE solver ----END */",
    "",
    "",
    "ofstream uncomplete_runs;",
    "int main (int argc, char *argv[]){",
    "// ---------- Securitas -------------",
    "if(argc < 2){",
    "cout<<endl<<\" WARNING ! No parameter file in the command line. \"<<endl<<endl;",
    "cout<<endl<<\" ciaociao Dovrel \"<<endl;",
    "return 1;}",
    "ifstream infile0(argv[1]);",
    "if(infile0.fail()){cerr<< \" WARNING ! Could not open file : \"<< argv[1]<<endl;exit(123);}",
    "// ---------- Securitas -------------END",
    "",
    "vector<double> param;",
    "double tmp0;",
    // Reading ends at the first token that is not a number; only complete sets are kept.
    "while(infile0>>tmp0)",
    "{",
    "param.push_back(tmp0);",
    "}",
    "if(!infile0.eof()){cerr<<\" WARNING ! Reading stopped at a token that is not a number in "
    "file : \"<<argv[1]<<endl;}",
    "unsigned int numbers_left_over=param.size()%Number_of_Parameters;",
    "if(numbers_left_over>0){cerr<<\" WARNING ! \"<<numbers_left_over<<\" numbers left over "
    "after the last complete parameter set in file : \"<<argv[1]<<endl;}",
    "param.resize(param.size()-numbers_left_over);",
    "infile0.close();",
    "cout.precision(9);",
    "",
    "",
    "",
    "int counter_shift_param_index=0;",
    "// ---- Read parameters from paramFile.par ----",
    "for (unsigned int i=0; i< param.size(); i++){",
    "if(i%Number_of_Parameters==0){// parameter line START",
    "alpha_AaB = param[0+counter_shift_param_index];",
    "alpha_BaC = param[1+counter_shift_param_index];",
    "alpha_CiB = param[2+counter_shift_param_index];",
    "beta_A = param[3+counter_shift_param_index];",
    "beta_B = param[4+counter_shift_param_index];",
    "beta_C = param[5+counter_shift_param_index];",
    "delta_A = param[6+counter_shift_param_index];",
    "delta_B = param[7+counter_shift_param_index];",
    "delta_C = param[8+counter_shift_param_index];",
    "gamma_AaB = param[9+counter_shift_param_index];",
    "gamma_BaC = param[10+counter_shift_param_index];",
    "gamma_CiB = param[11+counter_shift_param_index];",
    "eta_AaB = param[12+counter_shift_param_index];",
    "eta_BaC = param[13+counter_shift_param_index];",
    "eta_CiB = param[14+counter_shift_param_index];",
    "",
    "for (unsigned int i=0; i< Number_of_Parameters; i++){",
    "cout<<\" \"<<param[i+counter_shift_param_index];}",
    "cout<<\" \\t \";",
    "counter_shift_param_index=counter_shift_param_index+Number_of_Parameters;",
    "// ---- Read parameters from paramFile.par ----END",
    "",
    "const gsl_odeiv2_step_type *T = gsl_odeiv2_step_rk4;",
    "gsl_odeiv2_step *s = gsl_odeiv2_step_alloc (T, Number_of_Equations); ",
    "",
    "",
    "gsl_odeiv2_system sys = {func, NULL, Number_of_Equations, 0}; ",
    "// double y[] = { 10,0,2,666}; // --> for initial conditions !=0",
    "double y[Number_of_Equations]={0}; ",
    "double y_err[Number_of_Equations]={0};",
    "double dydt_in[Number_of_Equations]={0};",
    "double dydt_out[Number_of_Equations]={0};",
    "double y_old[Number_of_Equations]={0}; ",
    "double counter_stabilizes_values=0;",
    "double counter_nan=0;",
    "double counter_inf=0;",
    "double t_enough=0;",
    "double t  = t0;",
    "// Once a step leaves y unchanged bit for bit, every later step leaves it so too (the step",
    "// depends on y alone): those steps are only counted, not computed.",
    "bool y_fixed=false;",
    "GSL_ODEIV_FN_EVAL(&sys, t, y, dydt_in);",
    "/* ---- Simulation Parameters ---END */",
    "",
    "while (t < tmax){",
    "if(!y_fixed){",
    "for(int k=0;k<Number_of_Equations;k++){",
    "y_old[k]=y[k];",
    "if(y[k]<0){y[k]=0;} ",
    "if(isnan(y[k])){counter_stabilizes_values = Stabilization_threshold+1;",
    "counter_nan++;}",
    "if(isinf(y[k])){counter_stabilizes_values = Stabilization_threshold+1;",
    "counter_inf++;}}",
    "if(counter_inf > 0 || counter_nan > 0){",
    "for(int k=0;k<Number_of_Equations;k++){cout<<\" \"<<0;}",
    "cout<<endl; break;}",
    "",
    "int status = gsl_odeiv2_step_apply (s, t, h, y, y_err, dydt_in, dydt_out, &sys);",
    "// Pulse",
    "// if(t>...  && t<...){y[0]++;}else",
    "if (status != GSL_SUCCESS){break;}",
    "for(int k=0;k<Number_of_Equations;k++){dydt_in[k] = dydt_out[k];}",
    "}",
    "t += h;",
    "",
    "// ---------- Check Steady State ----------",
    "double delta=0;",
    "double sum_delta=0;",
    "for(int k=0;k<Number_of_Equations;k++){",
    "delta=fabs(y_old[k]-y[k]);",
    "sum_delta +=delta;}",
    "if(sum_delta == 0){counter_stabilizes_values++;}",
    "if(sum_delta == 0 && memcmp(y_old, y, sizeof y) == 0){y_fixed=true;}",
    "if(counter_stabilizes_values > Stabilization_threshold){t_enough=t;}",
    "// ---------- Check Steady State ----------END",
    "",
    "if(t==t_enough){for(int k=0;k<Number_of_Equations;k++){cout<<\" \"<<y[k];}",
    "cout<<endl; break;}",
    "",
    "// ---------- Check if Steady State never been reached and write to a separate file the "
    "corresponding list of parameter ----------",
    // A counter exactly at the threshold is not settled either.
    "if(counter_stabilizes_values <= Stabilization_threshold && t==tmax){",
    // The lock on the file serialises the solver processes from the test to the append.
    "// one solver process at a time: the header only once, every line whole",
    "int lock_fd=open(\"uncomplete_runs.par\", O_WRONLY | O_CREAT, 0644);flock(lock_fd, "
    "LOCK_EX);",
    "ifstream ifile(\"uncomplete_runs.par\");",
    "if (ifile.peek() == EOF) {",
    "uncomplete_runs.open(\"uncomplete_runs.par\");",
    "uncomplete_runs<<endl<<endl<<\" WARNING ! Steady state not reached. The variable values "
    "were still changing less than \"<<Stabilization_threshold<<\" iterations before the end. You "
    "need to modify tmax and time step (h) in the header file or change the parameter set.  (This "
    "is a pure mathematical problem, the ODE simulation doesn't reach steady-state with the "
    "current parametrization).\"<<endl<<endl;",
    "uncomplete_runs<<\"Problems with following parameter sets: \"<<endl<<endl;  ",
    "uncomplete_runs<<endl;uncomplete_runs.close();}",
    "uncomplete_runs.open(\"uncomplete_runs.par\", std::ios_base::app);",
    "",
    "for(int k=0;k<Number_of_Equations;k++){cout<<\" \"<<0;}",
    "cout<<endl;",
    "uncomplete_runs.precision(9);for(unsigned int j=i;j<i+Number_of_Parameters;j++){"
    "uncomplete_runs<<\" \"<<param[j];}uncomplete_runs<<endl;",
    "uncomplete_runs.close();close(lock_fd);}",
    "// ---------- Check if Steady State never been reached and write to a separate file the "
    "corresponding list of parameter ----------END",
    "}// while END",
    "gsl_odeiv2_step_free (s);",
    "}// parameter line END",
    "}// for parameter file size() END",
    " return 0;}",
    "",
};

TEST(SolverSource, ExampleNetworkGolden) {
  build_example_network();
  EXPECT_EQ(ssode_source(), join_lines(kExampleSSODE));
}

TEST(SolverSource, ExampleDeclarationsAndAssignments) {
  build_example_network();
  const std::vector<std::string> names = {
      "alpha_AaB", "alpha_BaC", "alpha_CiB", "beta_A",  "beta_B",
      "beta_C",    "delta_A",   "delta_B",   "delta_C", "gamma_AaB",
      "gamma_BaC", "gamma_CiB", "eta_AaB",   "eta_BaC", "eta_CiB",
  };
  std::string declarations, assignments;
  for (std::size_t c = 0; c < names.size(); ++c) {
    declarations += "double " + names[c] + ";\n";
    assignments += names[c] + " = param[" + std::to_string(c) + "+counter_shift_param_index];\n";
  }
  EXPECT_EQ(ssode_declarations(), declarations);
  EXPECT_EQ(ssode_assignments(), assignments);
}

// Link parameters named as the example names them, all constant 1.
const std::vector<TestParam> kLink = {
    {"alpha", {1, 2, 1}}, {"gamma", {1, 2, 1}}, {"eta", {1, 2, 1}}};

void add_node(const std::string& name) {
  add_test_node(name, {{"beta", {1, 2, 1}}, {"delta", {1, 2, 1}}});
}

// Nodes in order, then links as (source, sign, target) in link order.
struct Link {
  std::string source;
  char sign;
  std::string target;
};

struct EquationCase {
  const char* name;
  std::vector<std::string> nodes;
  std::vector<Link> links;
  std::vector<std::string> equations;
};

const EquationCase kEquationCases[] = {
    {"no incoming link", {"A"}, {}, {"f[0] =  -delta_A* y[0] + ( beta_A );"}},
    {"inhibitions only",
     {"A", "B"},
     {{"B", '-', "A"}},
     {"f[0] =  -delta_A* y[0] + ( beta_A ) * alpha_BiA*pow(gamma_BiA,eta_BiA)/( pow(y[1],eta_BiA) "
      "+ pow(gamma_BiA,eta_BiA) );",
      "f[1] =  -delta_B* y[1] + ( beta_B );"}},
    {"two activations in link order",
     {"A", "B", "C"},
     {{"B", '+', "C"}, {"A", '+', "C"}},
     {"f[0] =  -delta_A* y[0] + ( beta_A );", "f[1] =  -delta_B* y[1] + ( beta_B );",
      "f[2] =  -delta_C* y[2] + ( beta_C + alpha_BaC*pow(y[1],eta_BaC)/( pow(y[1],eta_BaC) + "
      "pow(gamma_BaC,eta_BaC) ) + alpha_AaC*pow(y[0],eta_AaC)/( pow(y[0],eta_AaC) + "
      "pow(gamma_AaC,eta_AaC) ) );"}},
    {"two inhibitions in link order",
     {"A", "B", "C"},
     {{"A", '-', "C"}, {"B", '-', "C"}},
     {"f[0] =  -delta_A* y[0] + ( beta_A );", "f[1] =  -delta_B* y[1] + ( beta_B );",
      "f[2] =  -delta_C* y[2] + ( beta_C ) * alpha_AiC*pow(gamma_AiC,eta_AiC)/( pow(y[0],eta_AiC) "
      "+ pow(gamma_AiC,eta_AiC) ) * alpha_BiC*pow(gamma_BiC,eta_BiC)/( pow(y[1],eta_BiC) + "
      "pow(gamma_BiC,eta_BiC) );"}},
    {"activations before inhibitions whatever the link order",
     {"A", "B"},
     {{"B", '-', "A"}, {"B", '+', "A"}},
     {"f[0] =  -delta_A* y[0] + ( beta_A + alpha_BaA*pow(y[1],eta_BaA)/( pow(y[1],eta_BaA) + "
      "pow(gamma_BaA,eta_BaA) ) ) * alpha_BiA*pow(gamma_BiA,eta_BiA)/( pow(y[1],eta_BiA) + "
      "pow(gamma_BiA,eta_BiA) );",
      "f[1] =  -delta_B* y[1] + ( beta_B );"}},
    {"self link",
     {"A"},
     {{"A", '+', "A"}},
     {"f[0] =  -delta_A* y[0] + ( beta_A + alpha_AaA*pow(y[0],eta_AaA)/( pow(y[0],eta_AaA) + "
      "pow(gamma_AaA,eta_AaA) ) );"}},
    {"names that extend one another",
     {"Ras", "RasGTP"},
     {{"Ras", '+', "RasGTP"}, {"RasGTP", '-', "Ras"}},
     {"f[0] =  -delta_Ras* y[0] + ( beta_Ras ) * alpha_RasGTPiRas*pow(gamma_RasGTPiRas,"
      "eta_RasGTPiRas)/( pow(y[1],eta_RasGTPiRas) + pow(gamma_RasGTPiRas,eta_RasGTPiRas) );",
      "f[1] =  -delta_RasGTP* y[1] + ( beta_RasGTP + alpha_RasaRasGTP*pow(y[0],eta_RasaRasGTP)/( "
      "pow(y[0],eta_RasaRasGTP) + pow(gamma_RasaRasGTP,eta_RasaRasGTP) ) );"}},
};

TEST(SolverSource, EquationLines) {
  for (const EquationCase& c : kEquationCases) {
    clear_test_network();
    for (const std::string& node : c.nodes) add_node(node);
    for (const Link& l : c.links) add_test_link(l.source, l.sign, l.target, kLink);
    EXPECT_EQ(ssode_equations(), join_lines(c.equations)) << c.name;
  }
}

// Roles go by position: the first link parameter is the factor, the second
// the affinity, the third the exponent; a node's first is the basal rate.
TEST(SolverSource, ParametersNamedInAnotherOrder) {
  clear_test_network();
  add_test_node("A", {{"delta", {1, 2, 1}}, {"beta", {1, 2, 1}}});
  add_test_node("B", {{"delta", {1, 2, 1}}, {"beta", {1, 2, 1}}});
  add_test_link("A", '+', "B", {{"gamma", {1, 2, 1}}, {"eta", {1, 2, 1}}, {"alpha", {1, 2, 1}}});
  EXPECT_EQ(ssode_equations(),
            "f[0] =  -beta_A* y[0] + ( delta_A );\n"
            "f[1] =  -beta_B* y[1] + ( delta_B + gamma_AaB*pow(y[0],alpha_AaB)/( "
            "pow(y[0],alpha_AaB) + pow(eta_AaB,alpha_AaB) ) );\n");
  const std::string source = ssode_source();
  EXPECT_NE(
      source.find("// dB/dt =  -beta_B*B + ( delta_B + Act(A,gamma_AaB,eta_AaB,alpha_AaB) )\n"),
      std::string::npos);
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
  for (const char* line : {"\nX (N0)\n beta_X 1e-05 2.5 0.00123457\n delta_X 1 2 1\n\n",
                           "\nY (N1)\n beta_Y 1.23457e+06 2 1.23457e+06\n delta_Y 1 2 1\n\n",
                           "\n\n\n*** Links ***\n*/\n", "\n const int Number_of_Equations = 2; \n",
                           "\n const int Number_of_Parameters = 4; \n"})
    EXPECT_NE(source.find(line), std::string::npos) << line;
}

}  // namespace
