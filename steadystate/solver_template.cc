#include "steadystate/solver_template.h"

#include "network/expand.h"

namespace {

// The headers and the simulation parameters every solver program begins with. Several lines
// end in blanks; they belong to the text.
const char kHeaders[] = R"SSODE(#include <stdio.h>
#include <gsl/gsl_matrix.h>
#include <gsl/gsl_odeiv2.h>
#include <fstream>
#include <iostream>
#include <vector>
#include <math.h>
#include <string.h>
#include <iomanip>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
using namespace std;
/* ---- Simulation Parameters ---- */
 double t0  = 0.0; 
 double h  = 1; 
 double tmax = 5000.0; 
 int Stabilization_threshold = 100; 
)SSODE";

// The stepper of every solver program: it calls the program's func.
const char kStepper[] =
    R"SSODE(// One step of h as GSL's rk4 stepper takes it: two classical Runge-Kutta steps of h/2, the
// same operations in the same order, so the same bits; its third step, of the whole h, feeds
// only an error estimate that a fixed step never reads. k1 holds f(y); f_out gets f at the
// new y.
void rk4_half_step (double y[], const double k1[], double hh){
double y0[Number_of_Equations], ytmp[Number_of_Equations], k[Number_of_Equations];
memcpy(y0, y, sizeof y0);
for(int i=0;i<Number_of_Equations;i++){y[i] += hh / 6.0 * k1[i]; ytmp[i] = y0[i] + 0.5 * hh * k1[i];}
func(0, ytmp, k, NULL);
for(int i=0;i<Number_of_Equations;i++){y[i] += hh / 3.0 * k[i]; ytmp[i] = y0[i] + 0.5 * hh * k[i];}
func(0, ytmp, k, NULL);
for(int i=0;i<Number_of_Equations;i++){y[i] += hh / 3.0 * k[i]; ytmp[i] = y0[i] + hh * k[i];}
func(0, ytmp, k, NULL);
for(int i=0;i<Number_of_Equations;i++){y[i] += hh / 6.0 * k[i];}
}

int rk4_step (double h, double y[], const double k1[], double f_out[]){
double k_mid[Number_of_Equations];
rk4_half_step(y, k1, h / 2.0);
func(0, y, k_mid, NULL);
rk4_half_step(y, k_mid, h / 2.0);
func(0, y, f_out, NULL);
return GSL_SUCCESS;}

)SSODE";

// The main program; @assignments@ stands for the lines that give the current
// set's parameters their values from `param`. The file is read one set at a
// time into `param`, so a solver's memory does not grow with its block. The
// reading loop stops at the end of the file or at the first token that is not
// a number, and solves complete sets only, so a stray word cannot make it spin
// for ever and a short last set is never solved; both are said after the sets
// before them are solved. A set still short of the threshold at tmax,
// including one exactly at it, is not settled: it gets its zeros and a whole
// line. Several solver processes share uncomplete_runs.par; the lock taken on
// it spans the test for an empty file, the header and the append. A set whose
// state a step left unchanged bit for bit stops stepping but goes on counting
// through the same tests, so its line and its outcome near tmax are those of
// stepping on. Several lines end in blanks; they belong to the text.
const char kMainProgram[] = R"SSODE(ofstream uncomplete_runs;
int main (int argc, char *argv[]){
// ---------- Securitas -------------
if(argc < 2){
cout<<endl<<" WARNING ! No parameter file in the command line. "<<endl<<endl;
cout<<endl<<" ciaociao Dovrel "<<endl;
return 1;}
ifstream infile0(argv[1]);
if(infile0.fail()){cerr<< " WARNING ! Could not open file : "<< argv[1]<<endl;exit(123);}
// ---------- Securitas -------------END

// ---- Read parameters from paramFile.par, one set at a time ----
double param[Number_of_Parameters];
int numbers_in_set=0;
double tmp0;
cout.precision(9);
while(infile0>>tmp0){
param[numbers_in_set++]=tmp0;
if(numbers_in_set<Number_of_Parameters){continue;}
numbers_in_set=0;
@assignments@

for (int i=0; i< Number_of_Parameters; i++){
cout<<" "<<param[i];}
cout<<" \t ";
// ---- Read parameters from paramFile.par ----END

gsl_odeiv2_system sys = {func, NULL, Number_of_Equations, 0}; 
// double y[] = { 10,0,2,666}; // --> for initial conditions !=0
double y[Number_of_Equations]={0}; 
double dydt_in[Number_of_Equations]={0};
double dydt_out[Number_of_Equations]={0};
double y_old[Number_of_Equations]={0}; 
double counter_stabilizes_values=0;
double counter_nan=0;
double counter_inf=0;
double t_enough=0;
double t  = t0;
// Once a step leaves y unchanged bit for bit, every later step leaves it so too (the step
// depends on y alone): those steps are only counted, not computed.
bool y_fixed=false;
GSL_ODEIV_FN_EVAL(&sys, t, y, dydt_in);
/* ---- Simulation Parameters ---END */

while (t < tmax){
if(!y_fixed){
for(int k=0;k<Number_of_Equations;k++){
y_old[k]=y[k];
if(y[k]<0){y[k]=0;} 
if(isnan(y[k])){counter_stabilizes_values = Stabilization_threshold+1;
counter_nan++;}
if(isinf(y[k])){counter_stabilizes_values = Stabilization_threshold+1;
counter_inf++;}}
if(counter_inf > 0 || counter_nan > 0){
for(int k=0;k<Number_of_Equations;k++){cout<<" "<<0;}
cout<<endl; break;}

int status = rk4_step (h, y, dydt_in, dydt_out);
// Pulse
// if(t>...  && t<...){y[0]++;}else
if (status != GSL_SUCCESS){break;}
for(int k=0;k<Number_of_Equations;k++){dydt_in[k] = dydt_out[k];}
}
t += h;

// ---------- Check Steady State ----------
double delta=0;
double sum_delta=0;
for(int k=0;k<Number_of_Equations;k++){
delta=fabs(y_old[k]-y[k]);
sum_delta +=delta;}
if(sum_delta == 0){counter_stabilizes_values++;}
if(sum_delta == 0 && memcmp(y_old, y, sizeof y) == 0){y_fixed=true;}
if(counter_stabilizes_values > Stabilization_threshold){t_enough=t;}
// ---------- Check Steady State ----------END

if(t==t_enough){for(int k=0;k<Number_of_Equations;k++){cout<<" "<<y[k];}
cout<<endl; break;}

// ---------- Check if Steady State never been reached and write to a separate file the corresponding list of parameter ----------
if(counter_stabilizes_values <= Stabilization_threshold && t==tmax){
// one solver process at a time: the header only once, every line whole
int lock_fd=open("uncomplete_runs.par", O_WRONLY | O_CREAT, 0644);flock(lock_fd, LOCK_EX);
ifstream ifile("uncomplete_runs.par");
if (ifile.peek() == EOF) {
uncomplete_runs.open("uncomplete_runs.par");
uncomplete_runs<<endl<<endl<<" WARNING ! Steady state not reached. The variable values were still changing less than "<<Stabilization_threshold<<" iterations before the end. You need to modify tmax and time step (h) in the header file or change the parameter set.  (This is a pure mathematical problem, the ODE simulation doesn't reach steady-state with the current parametrization)."<<endl<<endl;
uncomplete_runs<<"Problems with following parameter sets: "<<endl<<endl;  
uncomplete_runs<<endl;uncomplete_runs.close();}
uncomplete_runs.open("uncomplete_runs.par", std::ios_base::app);

for(int k=0;k<Number_of_Equations;k++){cout<<" "<<0;}
cout<<endl;
uncomplete_runs.precision(9);for(int j=0;j<Number_of_Parameters;j++){uncomplete_runs<<" "<<param[j];}uncomplete_runs<<endl;
uncomplete_runs.close();close(lock_fd);}
// ---------- Check if Steady State never been reached and write to a separate file the corresponding list of parameter ----------END
}// while END
}// parameter set END
if(!infile0.eof()){cerr<<" WARNING ! Reading stopped at a token that is not a number in file : "<<argv[1]<<endl;}
if(numbers_in_set>0){cerr<<" WARNING ! "<<numbers_in_set<<" numbers left over after the last complete parameter set in file : "<<argv[1]<<endl;}
infile0.close();
 return 0;}

)SSODE";

}  // namespace

std::string ssode_main_program(const std::string& assignment_lines) {
  std::string lines = assignment_lines;
  if (!lines.empty()) lines.pop_back();  // the template's line keeps the last line end
  return expand(kMainProgram, {{"assignments", lines}});
}

std::string ssode_headers() { return kHeaders; }

std::string ssode_stepper() { return kStepper; }
