/*
 * Holds the text of a C++ program as two raw string literals and joins them into one template,
 * whose "@name@" places the caller fills through expand. In the filled program, run first lists
 * the inhibiting links of each node and allocates the GSL solvers, then takes its rows one by one:
 * assign loads the parameters, fault_of judges the written state, and solve_again integrates from
 * zero where a fault or a doubtful basin calls for it. The parameters, Hill values, twins and
 * solvers are globals that each row overwrites, so one process works on one set at a time. That
 * setup must come before the first row, since evaluate reads inhibitions_of for the Jacobian and
 * stable needs eigen_workspace.
 */
#include "steadystate/rowcheck_template.h"

namespace {

// SSCHECK.cc. A line "@name@" stands for the lines its filler returns
// (possibly none); @N@ and @P@ are the counts of nodes and parameters,
// @betas@ and @deltas@ the addresses of the nodes' beta and delta.
//
// The program takes every row r of the table with r % processes == rank,
// checks the written state against the network's equations (residual,
// sign, eigenvalues of the Jacobian) and solves a failed row's set again
// from the all-zero state with an adaptive stepper (rkf45, msbdf once the
// set proves stiff), polishing with Newton's method at t = 50*2^k. It writes
// one line per row it takes: "r settled -", or "r outcome fault", followed
// for a solved set by a TAB and the new state as the solver writes it. For a
// network with a positive circuit (@basin_check@ true) a settled row whose
// set may have several steady states is solved again too, and becomes
// "r solved-again basin" when the trajectory from zero ends on another
// stable state, "r unstable-point basin" when it ends on a saddle.
//
// Everything up to the main program (the equations, the Jacobian, the box of
// the steady states, Newton's method and the second pass) is shared with the
// search for every steady state, STATES.cc.
const char kEquations[] = R"SSCHECK(#include <gsl/gsl_eigen.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_matrix.h>
#include <gsl/gsl_multiroots.h>
#include <gsl/gsl_odeiv2.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

/* ---- Network Parameters ---- */

@declarations@

void assign(const double param[]){
@assignments@
}

// Every Hill term of the equations: the source node, the node whose
// production it enters, whether it inhibits, and its alpha, gamma, eta.
struct Link {int source, target; bool inhibits; const double *alpha, *gamma, *eta;};
const std::vector<Link> links = {
@links@
};
// The basal level and the decay constant of every node.
const std::vector<const double*> basal = {@betas@};
const std::vector<const double*> decay = {@deltas@};

/* ---- Network Parameters ---END */

// The program's own names live apart from the parameters' globals.
namespace sscheck {
using std::string;
using std::vector;

const int N = @N@;
const int Number_of_Parameters = @P@;
vector<double> hill_value(links.size()), hill_slope(links.size());
vector<double> activation_sum(N), inhibition_product(N);
vector<vector<int> > inhibitions_of(N);

// gamma^eta of every link, kept while the set's gamma and eta stay.
vector<double> kept_gamma(links.size(), -1), kept_eta(links.size(), -1), kept_power(links.size());
double gamma_power(const Link& l){
const size_t k = &l - links.data();
if(kept_gamma[k] != *l.gamma || kept_eta[k] != *l.eta){
kept_gamma[k] = *l.gamma; kept_eta[k] = *l.eta; kept_power[k] = pow(*l.gamma, *l.eta);}
return kept_power[k];}

// S^e in the Hill terms: each program says how (below its main program).
double source_power(double S, double e);

// A Hill term and its slope in the source, taken at max(S,0) so that no
// trial value below zero makes a NaN.
void hill(const Link& l, const double y[], double& value, double& slope){
double S = y[l.source] > 0 ? y[l.source] : 0;
double e = *l.eta, ge = gamma_power(l), se = source_power(S, e), d = se + ge;
double dse = S > 0 ? e*se/S : (y[l.source] == 0 && e == 1 ? 1 : 0);
if(l.inhibits){value = *l.alpha*ge/d; slope = -*l.alpha*ge*dse/(d*d);}
else{value = *l.alpha*se/d; slope = *l.alpha*ge*dse/(d*d);}
}

// dX/dt = -delta*X + (beta + sum of activations) * product of inhibitions,
// and its Jacobian (row-major) when J is given.
void evaluate(const double y[], double f[], double *J){
for(int x = 0; x < N; x++){activation_sum[x] = *basal[x]; inhibition_product[x] = 1;}
for(size_t l = 0; l < links.size(); l++){
hill(links[l], y, hill_value[l], hill_slope[l]);
if(links[l].inhibits) inhibition_product[links[l].target] *= hill_value[l];
else activation_sum[links[l].target] += hill_value[l];}
for(int x = 0; x < N; x++) f[x] = -*decay[x]*y[x] + activation_sum[x]*inhibition_product[x];
if(!J) return;
for(int k = 0; k < N*N; k++) J[k] = 0;
for(int x = 0; x < N; x++) J[x*N+x] = -*decay[x];
for(size_t l = 0; l < links.size(); l++){
const int t = links[l].target, s = links[l].source;
if(!links[l].inhibits){J[t*N+s] += hill_slope[l]*inhibition_product[t]; continue;}
double others = 1;
for(int m : inhibitions_of[t]) if(m != (int)l) others *= hill_value[m];
J[t*N+s] += activation_sum[t]*hill_slope[l]*others;}
}

// Twins: nodes that share an equation in the current set: the same basal
// level and decay constant, and links into them from the same sources (each
// other's link taken for one's own) with the same values. Where twins are
// equal their rates are, so the trajectory from zero keeps them equal; but
// the roundings of their terms, taken in another order, can part them and
// pick one of two mirrored states where it should end on the saddle between
// them. While `twins` is set the integration takes the mean of each class's
// rates (and of their rows of the Jacobian): a difference of two twins then
// stays what it was, zero from zero.
vector<vector<int> > twins;
// Every link into `to` has its image, the link from the swapped source into `from`.
bool inputs_match(int to, int from){
const auto image = [to, from](int x){return x == to ? from : (x == from ? to : x);};
for(const Link& l : links){
if(l.target != to) continue;
bool mapped = false;
for(const Link& m : links)
if(m.target == from && m.source == image(l.source) && m.inhibits == l.inhibits &&
*m.alpha == *l.alpha && *m.gamma == *l.gamma && *m.eta == *l.eta){mapped = true; break;}
if(!mapped) return false;}
return true;}
bool swap_maps(int a, int b){
if(*basal[a] != *basal[b] || *decay[a] != *decay[b]) return false;
int into_a = 0, into_b = 0;
for(const Link& l : links){into_a += l.target == a; into_b += l.target == b;}
return into_a == into_b && inputs_match(a, b) && inputs_match(b, a);}
vector<vector<int> > twin_classes(){
vector<int> root(N);
for(int x = 0; x < N; x++) root[x] = x;
for(int a = 0; a < N; a++)
for(int b = a + 1; b < N; b++)
if(root[b] == b && swap_maps(a, b)) root[b] = root[a];
vector<vector<int> > classes;
for(int x = 0; x < N; x++){
if(root[x] != x) continue;
vector<int> members(1, x);
for(int y = x + 1; y < N; y++) if(root[y] == x) members.push_back(y);
if(members.size() > 1) classes.push_back(members);}
return classes;}
// The mean over each class of twins of values[x*stride + k], k < stride.
void twin_means(double values[], int stride){
for(const vector<int>& members : twins)
for(int k = 0; k < stride; k++){
double sum = 0;
for(int x : members) sum += values[x*stride + k];
for(int x : members) values[x*stride + k] = sum/members.size();}}

int ode_f(double, const double y[], double f[], void*){evaluate(y, f, NULL); twin_means(f, 1); return GSL_SUCCESS;}
int ode_jac(double, const double y[], double *dfdy, double dfdt[], void*){
vector<double> f(N); evaluate(y, f.data(), dfdy);
twin_means(dfdy, N);
for(int x = 0; x < N; x++) dfdt[x] = 0;
return GSL_SUCCESS;}

int root_f(const gsl_vector *y, void*, gsl_vector *f){evaluate(y->data, f->data, NULL); return GSL_SUCCESS;}
int root_df(const gsl_vector *y, void*, gsl_matrix *J){
vector<double> f(N); evaluate(y->data, f.data(), J->data); return GSL_SUCCESS;}
int root_fdf(const gsl_vector *y, void*, gsl_vector *f, gsl_matrix *J){
evaluate(y->data, f->data, J->data); return GSL_SUCCESS;}

// The residual of every node within `tolerance` of its decay term delta*y
// (with a small absolute floor).
bool small_residual(const double y[], const double f[], double tolerance){
for(int x = 0; x < N; x++)
if(!(fabs(f[x]) <= tolerance*(*decay[x])*fabs(y[x]) + 1e-15)) return false;
return true;}

// Every eigenvalue of J with a negative real part. Rows whose Gershgorin
// discs all lie left of the axis need no eigenvalues.
gsl_eigen_nonsymm_workspace *eigen_workspace;
bool stable(const double J[]){
bool discs_left = true;
for(int x = 0; x < N && discs_left; x++){
double reach = J[x*N+x];
for(int s = 0; s < N; s++) if(s != x) reach += fabs(J[x*N+s]);
discs_left = reach < 0;}
if(discs_left) return true;
gsl_matrix *A = gsl_matrix_alloc(N, N);
for(int k = 0; k < N*N; k++) A->data[k] = J[k];
gsl_vector_complex *eigenvalues = gsl_vector_complex_alloc(N);
int status = gsl_eigen_nonsymm(A, eigenvalues, eigen_workspace);
bool all_left = status == GSL_SUCCESS;
for(int x = 0; x < N && all_left; x++) all_left = GSL_REAL(gsl_vector_complex_get(eigenvalues, x)) < 0;
gsl_vector_complex_free(eigenvalues); gsl_matrix_free(A);
return all_left;}

// Why a written state is no steady state, or "" when it is one. A row of
// zeros is what the solver writes when it gave up.
string fault_of(const double y[]){
bool all_zero = true;
for(int x = 0; x < N; x++) if(y[x] != 0) all_zero = false;
if(all_zero) return "zero";
for(int x = 0; x < N; x++) if(!(y[x] >= 0)) return "negative";
vector<double> f(N), J(N*N);
evaluate(y, f.data(), J.data());
if(!small_residual(y, f.data(), 1e-6)) return "residual";
if(!stable(J.data())) return "unstable";
return "";}

// Newton's method from y: the trust-region hybrid first, the plain Newton
// step where its trust region stalls on a badly scaled set (a decay
// constant far below the others). True with the root in `root` when one
// converges.
gsl_multiroot_fdfsolver *hybrid, *newton;
bool polish_with(gsl_multiroot_fdfsolver *solver, const vector<double>& y, vector<double>& root){
gsl_multiroot_function_fdf fdf = {root_f, root_df, root_fdf, (size_t)N, NULL};
gsl_vector *start = gsl_vector_alloc(N);
for(int x = 0; x < N; x++) gsl_vector_set(start, x, y[x]);
gsl_multiroot_fdfsolver_set(solver, &fdf, start);
gsl_vector_free(start);
int status = GSL_CONTINUE;
for(int iteration = 0; iteration < 200 && status == GSL_CONTINUE; iteration++){
if(gsl_multiroot_fdfsolver_iterate(solver) != GSL_SUCCESS) break;
status = gsl_multiroot_test_delta(solver->dx, solver->x, 1e-300, 1e-14);}
root.assign(solver->x->data, solver->x->data + N);
for(int x = 0; x < N; x++) if(!isfinite(root[x])) return false;
vector<double> f(N);
evaluate(root.data(), f.data(), NULL);
return small_residual(root.data(), f.data(), 1e-9);}
bool polish(const vector<double>& y, vector<double>& root){
return polish_with(hybrid, y, root) || polish_with(newton, y, root);}

// The trajectory at y is within 1e-4 of the root in every node.
bool near(const vector<double>& y, const vector<double>& root, double tolerance){
for(int x = 0; x < N; x++) if(!(fabs(y[x] - root[x]) <= tolerance*fabs(root[x]) + 1e-12)) return false;
return true;}

// The relative spread (max - min) of the most varying node over samples.
double spread(const vector<double>& low, const vector<double>& high){
double largest = 0;
for(int x = 0; x < N; x++){
double size = fabs(high[x]) > fabs(low[x]) ? fabs(high[x]) : fabs(low[x]);
if(size > 0 && (high[x] - low[x])/size > largest) largest = (high[x] - low[x])/size;}
return largest;}

// A link's Hill term at a source value S >= 0.
double hill_at(const Link& l, double S){
double e = *l.eta, ge = gamma_power(l), se = pow(S, e);
return l.inhibits ? *l.alpha*ge/(se + ge) : *l.alpha*se/(se + ge);}

// The steepest slope of a link's Hill term, alpha included, for S in [a, b]:
// alpha*eta/gamma * u^(eta-1)/(1 + u^eta)^2 with u = S/gamma peaks at
// u^eta = (eta-1)/(eta+1) (at 0 for eta <= 1, where it is unbounded for eta < 1).
double steepest_in(const Link& l, double a, double b){
const double e = *l.eta, g = *l.gamma;
const double peak = e > 1 ? g*pow((e - 1)/(e + 1), 1/e) : 0;
const double u = (peak < a ? a : (peak > b ? b : peak))/g, ue = pow(u, e);
return *l.alpha*e/g*pow(u, e - 1)/((1 + ue)*(1 + ue));}

// The box [low, high] of the steady states. Every steady state lies in
// 0 <= X <= (beta + sum of the activations' alpha) * product of the
// inhibitions' alpha / delta, and no trajectory leaves that box. A steady
// state is X = production(X)/delta, and a node's production rises with its
// activators and falls with its inhibitors, so the production of a box,
// taken at its corners, bounds every steady state inside: the box is
// narrowed so until it stops shrinking. True when the set has exactly one
// steady state: when the box has shrunk to a point (relative 1e-6), or when
// in the whole box the slopes of the productions, divided by the decay
// constants, form a matrix of spectral radius below 1 (then the Jacobian of
// delta*X - production(X) is a P-matrix everywhere in the box, and the map
// is one-to-one on it).
vector<double> sum_low, sum_high, product_low, product_high;
bool slopes_contract(const vector<double>& low, const vector<double>& high, bool shifted);
bool one_steady_state(vector<double>& low, vector<double>& high, bool shifted = false){
low.assign(N, 0); high.resize(N);
sum_low.resize(N); sum_high.resize(N); product_low.resize(N); product_high.resize(N);
for(int x = 0; x < N; x++){sum_high[x] = *basal[x]; product_high[x] = 1;}
for(const Link& l : links){
if(l.inhibits) product_high[l.target] *= *l.alpha;
else sum_high[l.target] += *l.alpha;}
for(int x = 0; x < N; x++) high[x] = sum_high[x]*product_high[x]/ *decay[x];
double previous_width = INFINITY;
for(int round = 0; round < 400; round++){
for(int x = 0; x < N; x++){sum_low[x] = sum_high[x] = *basal[x]; product_low[x] = product_high[x] = 1;}
for(const Link& l : links){
const double at_low = hill_at(l, low[l.source]), at_high = hill_at(l, high[l.source]);
if(l.inhibits){product_low[l.target] *= at_high; product_high[l.target] *= at_low;}
else{sum_low[l.target] += at_low; sum_high[l.target] += at_high;}}
double width = 0;
for(int x = 0; x < N; x++){
low[x] = fmax(low[x], sum_low[x]*product_low[x]/ *decay[x]);
high[x] = fmin(high[x], sum_high[x]*product_high[x]/ *decay[x]);
if(high[x] > 0) width = fmax(width, (high[x] - low[x])/high[x]);}
if(width <= 1e-6) return true;
// shrinking by less than a thousandth a round: it will not come to a point soon
if(width > 0.999*previous_width) break;
previous_width = width;}
return slopes_contract(low, high, shifted);}

// In the box [low, high] the slopes of the productions, divided by the
// decay constants, form a matrix of spectral radius below 1: the box holds
// one steady state at most. The bound holds for any positive vector v; v
// is iterated as A v, or `shifted` as (A + I) v. The plain iteration
// swings for ever between two vectors when every circuit of the links is of
// even length (a toggle switch) and then proves nothing; the shifted one
// settles on the Perron vector. The check program keeps the plain one: its
// outcome decides which of its rows are solved again.
bool slopes_contract(const vector<double>& low, const vector<double>& high, bool shifted){
sum_high.resize(N); product_high.resize(N);
// the bounds of the productions' factors over the box, then of the slopes
for(int x = 0; x < N; x++){sum_high[x] = *basal[x]; product_high[x] = 1;}
for(const Link& l : links){
if(l.inhibits) product_high[l.target] *= hill_at(l, low[l.source]);
else sum_high[l.target] += hill_at(l, high[l.source]);}
vector<double> slope(links.size()), v(N, 1), w(N);
for(size_t k = 0; k < links.size(); k++){
const Link& l = links[k];
const double others = l.inhibits ? sum_high[l.target]*product_high[l.target]/hill_at(l, low[l.source]) : product_high[l.target];
slope[k] = steepest_in(l, low[l.source], high[l.source])*others/ *decay[l.target];}
// Collatz-Wielandt: the spectral radius is at most max (A v)_x / v_x for any v > 0
for(int iteration = 0; iteration < 30; iteration++){
for(int x = 0; x < N; x++) w[x] = 0;
for(size_t k = 0; k < links.size(); k++) w[links[k].target] += slope[k]*v[links[k].source];
double ratio = 0, largest = 0;
for(int x = 0; x < N; x++){ratio = fmax(ratio, w[x]/v[x]); largest = fmax(largest, w[x]);}
if(!(ratio < INFINITY)) return false;
if(ratio < 1) return true;
if(largest == 0) return true;
if(!shifted){for(int x = 0; x < N; x++) v[x] = fmax(w[x], 1e-12*largest); continue;}
double scale = 0;
for(int x = 0; x < N; x++){v[x] += w[x]; scale = fmax(scale, v[x]);}
for(int x = 0; x < N; x++) v[x] = fmax(v[x]/scale, 1e-12);}
return false;}


gsl_odeiv2_system ode = {ode_f, ode_jac, (size_t)N, NULL};
gsl_odeiv2_driver *explicit_driver, *stiff_driver;

// Integrates the set from the all-zero state. Returns the outcome; for
// "solved-again" the accepted root is in `steady`.
string integrate_from_zero(vector<double>& steady);
string solve_again(vector<double>& steady){
twins = twin_classes();
const string outcome = integrate_from_zero(steady);
twins.clear();
return outcome;}
string integrate_from_zero(vector<double>& steady){
vector<double> y(N, 0), root(N), last_unstable;
double t = 0;
gsl_odeiv2_driver *driver = explicit_driver;
gsl_odeiv2_driver_reset(explicit_driver); gsl_odeiv2_driver_reset_hstart(explicit_driver, 1e-6);
gsl_odeiv2_driver_reset(stiff_driver); gsl_odeiv2_driver_reset_hstart(stiff_driver, 1e-6);
double previous_spread = 0;
bool oscillating = false;
for(double T = 50; T < 2e5; T *= 2){
// samples over (t, T] for the spread of the trajectory
vector<double> low(y), high(y), last(y), rising(N, 0);
int turns = 0;
const double from = t;
for(int sample = 1; sample <= 64; sample++){
const double target = from + (T - from)*sample/64;
while(t < target){
if(gsl_odeiv2_driver_apply(driver, &t, target, y.data()) == GSL_SUCCESS) continue;
if(driver == stiff_driver) return "not-converged";
driver = stiff_driver;}
// an explicit stepper held back by its stability limit: the set is stiff
if(driver == explicit_driver && explicit_driver->e->count > 30000) driver = stiff_driver;
for(int x = 0; x < N; x++){
if(y[x] < low[x]) low[x] = y[x];
if(y[x] > high[x]) high[x] = y[x];
const double direction = y[x] > last[x] ? 1 : (y[x] < last[x] ? -1 : 0);
if(direction != 0 && rising[x] != 0 && direction != rising[x]) turns++;
if(direction != 0) rising[x] = direction;
last[x] = y[x];}}
const double current_spread = spread(low, high);
bool found = polish(y, root), is_stable = false, on_point = false;
if(found){
bool nonnegative = true;
for(int x = 0; x < N; x++) if(root[x] < 0) nonnegative = false;
vector<double> f(N), J(N*N);
evaluate(root.data(), f.data(), J.data());
is_stable = stable(J.data());
if(nonnegative && is_stable && near(y, root, 1e-4)){steady = root; return "solved-again";}
on_point = !is_stable && near(y, root, 1e-9);}
// on the same unstable point at two successive times: the trajectory stays there
if(on_point && !last_unstable.empty() && near(last_unstable, root, 1e-9)) return "unstable-point";
last_unstable = on_point ? root : vector<double>();
// no stable root near a trajectory that keeps turning with the same spread:
// a sustained oscillation
oscillating = !(found && is_stable) && !on_point && turns >= 4 && current_spread > 1e-6 &&
current_spread >= 0.9*previous_spread;
if(oscillating && T >= 1600) return "oscillation";
previous_spread = current_spread;}
if(!last_unstable.empty()) return "unstable-point";
if(oscillating) return "oscillation";
return "not-converged";}

)SSCHECK";

// The main program of SSCHECK.cc.
const char kCheckMain[] =
    R"SSCHECK(// A network with a positive circuit: settled rows are checked for their basin.
const bool basin_check = @basin_check@;

// The check's verdicts rest on the solver's own power.
double source_power(double S, double e){return pow(S, e);}

// Whether the trajectory from zero ends elsewhere than on the row's state y:
// on another stable state (in `steady`), or on a saddle (twins between two
// mirrored states), which reaches none of them. `outcome` is its outcome.
bool ends_elsewhere(const vector<double>& y, vector<double>& steady, string& outcome){
outcome = solve_again(steady);
return (outcome == "solved-again" && !near(y, steady, 1e-6)) || outcome == "unstable-point";}

int run(int argc, char *argv[]){
if(argc < 4){fprintf(stderr, " WARNING ! Usage: SSCHECK table rank processes\n"); return 1;}
FILE *table = fopen(argv[1], "r");
if(!table){fprintf(stderr, " WARNING ! Could not open file : %s\n", argv[1]); return 123;}
const long rank = atol(argv[2]), processes = atol(argv[3]);
gsl_set_error_handler_off();
for(size_t l = 0; l < links.size(); l++) if(links[l].inhibits) inhibitions_of[links[l].target].push_back(l);
eigen_workspace = gsl_eigen_nonsymm_alloc(N > 0 ? N : 1);
hybrid = gsl_multiroot_fdfsolver_alloc(gsl_multiroot_fdfsolver_hybridsj, N > 0 ? N : 1);
newton = gsl_multiroot_fdfsolver_alloc(gsl_multiroot_fdfsolver_newton, N > 0 ? N : 1);
explicit_driver = gsl_odeiv2_driver_alloc_y_new(&ode, gsl_odeiv2_step_rkf45, 1e-6, 1e-12, 1e-10);
stiff_driver = gsl_odeiv2_driver_alloc_y_new(&ode, gsl_odeiv2_step_msbdf, 1e-6, 1e-12, 1e-10);
gsl_odeiv2_driver_set_nmax(explicit_driver, 20000);
gsl_odeiv2_driver_set_nmax(stiff_driver, 200000);
char *line = NULL;
size_t capacity = 0;
vector<double> param(Number_of_Parameters), y(N), steady(N);
for(long r = 0; getline(&line, &capacity, table) > 0; r++){
if(r % processes != rank) continue;
char *at = line, *end = NULL;
bool complete = true;
for(int p = 0; p < Number_of_Parameters && complete; p++){param[p] = strtod(at, &end); complete = end != at; at = end;}
for(int x = 0; x < N && complete; x++){y[x] = strtod(at, &end); complete = end != at; at = end;}
if(!complete){printf("%ld unreadable -\n", r); continue;}
assign(param.data());
string fault = N == 0 ? "" : fault_of(y.data());
// Where several steady states can be, a settled row must be the one the
// trajectory from zero reaches: the fixed step can jump into another basin.
vector<double> low, high;
string outcome;
if(fault.empty() && basin_check && !one_steady_state(low, high) && ends_elsewhere(y, steady, outcome)) fault = "basin";
else if(fault.empty()){printf("%ld settled -\n", r); continue;}
if(fault != "basin") outcome = solve_again(steady);
printf("%ld %s %s", r, outcome.c_str(), fault.c_str());
// nine significant digits, as the solver writes its states
if(outcome == "solved-again"){printf("\t"); for(int x = 0; x < N; x++) printf(" %.9g", steady[x]);}
printf("\n");
fflush(stdout);}
free(line); fclose(table);
return 0;}

}  // namespace sscheck

int main(int argc, char *argv[]){return sscheck::run(argc, argv);}
)SSCHECK";

}  // namespace

// The text is no whole program: it leaves namespace sscheck open and declares source_power without
// a body, so whatever is appended must define that function, close the namespace and supply main.
// The appended part must also fill inhibitions_of and allocate eigen_workspace, hybrid, newton and
// both drivers before it calls solve_again. Left empty, inhibitions_of would make evaluate take
// the product of the other inhibitions as 1 and give a wrong Jacobian for a node with two or more
// inhibitors. The places @N@, @P@, @links@ and the like are still unfilled here;
// steady_state_equations_fillers has a text for each of them.
std::string steady_state_equations_template() { return kEquations; }
// Beyond the fillers of the equations this template needs "basin_check", which stands in the main
// part alone, so both callers add it to their fillers before they expand. It lands as the
// initialiser of a const bool, so the filler must be a C++ expression: sscheck_source gives the
// literal true or false, prebuilt_sscheck_source a comparison evaluated when the program starts.
// Rows are shared out by remainder: with 4 processes, rank 1 takes rows 1, 5, 9 and so on, counted
// from 0, and each output line carries its row number so the parts can be matched to the table
// again.
std::string sscheck_program_template() {
  // The line end after the heading is needed because the equations begin directly with an
  // #include, which would otherwise become part of the heading's comment. The main part has to
  // come last: it uses the types and functions declared before it, defines source_power and closes
  // the namespace the equations opened. The std::string in the middle is also what makes the two
  // additions compile, since a string literal and a char array cannot be added to each other.
  return "// Check of the steady-state table and second pass on the failed sets.\n" +
         steady_state_equations_template() + kCheckMain;
}
