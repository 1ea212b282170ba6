/*
 * Holds, as one raw string, the closing part of a C++ program that searches each row of a
 * parameter table for its stable steady states and measures limit cycles. The text uses names it
 * does not define, such as N, links, decay, evaluate and polish_with, and closes a namespace
 * sscheck it does not open, so it has to follow text that supplies both. Inside it, run prepares
 * the groups, solvers and drivers once, then reads table and status lines in step, loading a row
 * with assign before every_state or limit_cycle looks at it. Those two report back partly through
 * globals: followed, capped and no_period.
 */
#include "steadystate/states_template.h"

namespace {

// The program takes every row r of the table with r % processes == rank,
// with its line of the status file. With `starts` K above 0 it starts from
// every vertex of the narrowed box of the steady states (on up to 8 nodes),
// then from rounds of K points spread over it (a Halton sequence; on a larger
// network the first round's first half are corners) until a round finds no
// new state, at most 8 rounds; it follows each start with a loose adaptive
// stepper and Newton's method until it rests on a stable, non-negative
// steady state, and writes "r S n" and the n distinct states (relative
// 1e-6), the row's own state first when it is one of them: TAB before each
// state, the values as the solver writes them. A line "r C" before it says
// that the cap of rounds was reached while the last round still found new
// states. Where the set is proven to have one steady state (the box narrows
// to a point or its slopes contract) that is the row's state alone. Where
// the links split the nodes in two groups (a cooperative system), the
// trajectories from the box's least and greatest corners come first: where
// they reach the same state and the slopes contract over the box they span,
// no other start is followed; otherwise the others are spread over that
// smaller box. For a row whose status is "oscillation" it follows the
// trajectory from zero onto its limit cycle and writes "r O period" and
// every node's minimum and maximum over one period, TAB before each number,
// or "r O - why" when no steady period shows (why: the one word of
// `no_period`). The status file's lines are "row TAB status TAB reason"
// below its header. With a sixth argument "trace" it
// tells on standard error, for every row, how many trajectories it
// followed: "r followed n".
const char kStatesMain[] = R"STATES(
// S^e by repeated multiplication where e is a whole number up to 16, as
// Hill exponents mostly are: pow was a third of the search's time, and the
// few more roundings lie far below the 1e-9 the states are kept to.
double source_power(double S, double e){
if(e >= 1 && e <= 16 && e == (int)e){
double power = S;
for(int k = (int)e; k > 1; k--) power *= S;
return power;}
return pow(S, e);}

// The radical inverse of `index` in `base`: the Halton sequence's coordinate.
double radical_inverse(long index, int base){
double value = 0, digit = 1.0/base;
for(; index > 0; index /= base, digit /= base) value += digit*(index % base);
return value;}

// The first n primes, one Halton base per node.
vector<int> primes(int n){
vector<int> found;
for(int candidate = 2; (int)found.size() < n; candidate++){
bool prime = true;
for(int p : found){if(p*p > candidate) break; if(candidate % p == 0){prime = false; break;}}
if(prime) found.push_back(candidate);}
return found;}

// Every vertex of [low, high] on a network of up to 8 nodes (winner-take-all
// states sit near them); none on a larger one, whose corners come with the
// first round of spread starts.
const int kVertexNodes = @vertex_nodes@;
vector<vector<double> > vertices(const vector<double>& low, const vector<double>& high){
vector<vector<double> > points;
if(N > kVertexNodes) return points;
for(long c = 0; c < (1L << N); c++){
vector<double> point(N);
for(int x = 0; x < N; x++) point[x] = (c >> x) & 1 ? high[x] : low[x];
points.push_back(point);}
return points;}

// Round `round` of K spread starts over [low, high]: the Halton sequence
// from index round*K + 1 on; on a network of more than 8 nodes the first
// round's first half are corners whose nodes are high where a Halton
// coordinate is (the low and the high corner first).
vector<vector<double> > spread_round(const vector<double>& low, const vector<double>& high, int K, int round){
vector<vector<double> > points;
const vector<int> bases = primes(N);
if(N > kVertexNodes && round == 0)
for(long c = 0; c < K/2; c++){
vector<double> point(N);
for(int x = 0; x < N; x++) point[x] = c == 1 || (c > 1 && radical_inverse(c, bases[x]) >= 0.5) ? high[x] : low[x];
points.push_back(point);}
for(long k = (long)round*K + 1; (int)points.size() < K; k++){
vector<double> point(N);
for(int x = 0; x < N; x++) point[x] = low[x] + (high[x] - low[x])*radical_inverse(k, bases[x]);
points.push_back(point);}
return points;}

gsl_odeiv2_driver *loose_explicit, *loose_stiff;

// A non-negative root with a small residual and a Jacobian whose
// eigenvalues all have negative real parts.
bool accepted(const vector<double>& root){
for(int x = 0; x < N; x++) if(!(root[x] >= 0)) return false;
vector<double> f(N), J(N*N);
evaluate(root.data(), f.data(), J.data());
return small_residual(root.data(), f.data(), 1e-9) && stable(J.data());}

// Newton's method from a point of a trajectory: the plain step first, which
// converges in a few LU solves there, then the trust-region hybrid where it
// fails (the other order costs many QR updates a root: on a bistable toggle
// switch half the search's time).
bool polish_near(const vector<double>& y, vector<double>& root){
return polish_with(newton, y, root) || polish_with(hybrid, y, root);}

// Follows the trajectory from y in stretches that double, from an eighth of
// the slowest decay time up to about 2000 times it; after each stretch it stops on a state
// already found (within 1e-2: well inside its basin) or polishes with
// Newton's method. With `close` above 0 the trajectory stops only within
// `close` of a state, found before or polished from it (polished once its
// residual is that small). True with the state in `root` when one is
// accepted; y is left at the trajectory's last point.
bool settle_from(vector<double>& y, const vector<vector<double> >& found, double slowest, vector<double>& root, double close = 0){
gsl_odeiv2_driver *driver = loose_explicit;
gsl_odeiv2_driver_reset(loose_explicit); gsl_odeiv2_driver_reset_hstart(loose_explicit, 1e-3/slowest);
gsl_odeiv2_driver_reset(loose_stiff); gsl_odeiv2_driver_reset_hstart(loose_stiff, 1e-3/slowest);
double t = 0;
for(double T = 0.125/slowest; T < 2100/slowest; T *= 2){
while(t < T){
if(gsl_odeiv2_driver_apply(driver, &t, T, y.data()) == GSL_SUCCESS) continue;
if(driver == loose_stiff) return false;
driver = loose_stiff;}
if(driver == loose_explicit && loose_explicit->e->count > 3000) driver = loose_stiff;
for(const vector<double>& state : found) if(near(y, state, close > 0 ? close : 1e-2)){root = state; return true;}
// Newton's steps cost N^3 on a large network: tried there only near balance
if(N > 20 || close > 0){
vector<double> f(N);
evaluate(y.data(), f.data(), NULL);
if(!small_residual(y.data(), f.data(), close > 0 ? close : 1e-2)) continue;}
if(polish_near(y, root) && accepted(root) && (close == 0 || near(y, root, close))) return true;}
return false;}

// The smallest |real part| of the Jacobian's eigenvalues at y, relative to
// the slowest decay: near 0 the root is degenerate (a bifurcation point of
// the screen's grid), and Newton's method fixes it to about 1e-3 only.
double weakest_rate(const vector<double>& y, double slowest){
vector<double> f(N), J(N*N);
evaluate(y.data(), f.data(), J.data());
gsl_matrix_view A = gsl_matrix_view_array(J.data(), N, N);
gsl_vector_complex *eigenvalues = gsl_vector_complex_alloc(N);
double weakest = INFINITY;
if(gsl_eigen_nonsymm(&A.matrix, eigenvalues, eigen_workspace) == GSL_SUCCESS)
for(int x = 0; x < N; x++){
const double rate = fabs(GSL_REAL(gsl_vector_complex_get(eigenvalues, x)));
if(rate < weakest) weakest = rate;}
gsl_vector_complex_free(eigenvalues);
return weakest/slowest;}

// Two roots are one steady state within 1e-6, or within 1e-3 at a degenerate root.
bool same_state(const vector<double>& a, const vector<double>& b, double slowest){
return near(a, b, 1e-6) || (near(a, b, 1e-3) && weakest_rate(b, slowest) < 1e-3);}

// The two groups of the nodes (0 and 1) when every link between two nodes
// joins the same group by an activation and the two groups by an
// inhibition (self-links only touch the diagonal of the Jacobian); empty
// when no such split exists. With the second group's values counted
// downwards the system is then cooperative: its flow keeps that order
// (Hirsch, Smith).
vector<int> order_groups(){
vector<int> group(N, -1);
for(int first = 0; first < N; first++){
if(group[first] >= 0) continue;
group[first] = 0;
vector<int> queue(1, first);
for(size_t q = 0; q < queue.size(); q++){
const int x = queue[q];
for(const Link& l : links){
if(l.source == l.target || (l.source != x && l.target != x)) continue;
const int other = l.source == x ? l.target : l.source, wanted = group[x] ^ (l.inhibits ? 1 : 0);
if(group[other] < 0){group[other] = wanted; queue.push_back(other);}
else if(group[other] != wanted) return vector<int>();}}}
return group;}
vector<int> groups;

// The corner of [low, high] least in the order of the groups (the first
// group low, the second high), or the greatest.
vector<double> order_corner(const vector<double>& low, const vector<double>& high, bool greatest){
vector<double> corner(N);
for(int x = 0; x < N; x++) corner[x] = (groups[x] == 1) == greatest ? low[x] : high[x];
return corner;}

// Adds root to the states found unless it is one of them.
void add_state(vector<vector<double> >& found, const vector<double>& root, double slowest){
for(const vector<double>& state : found) if(same_state(state, root, slowest)) return;
found.push_back(root);}

// Trajectories followed for the current set (reported with "trace"), and
// whether its search stopped at the cap of rounds with the last still
// finding new states.
int followed = 0;
bool capped = false;
// The cap: rounds of K spread starts.
const int kRounds = @rounds@;

// The distinct stable steady states of the current set: the row's state
// first when it is one. The starts are every vertex of the box (up to 8
// nodes), then rounds of K spread points until a round finds no new state,
// at most kRounds of them.
vector<vector<double> > every_state(const vector<double>& row, int K){
vector<vector<double> > found;
followed = 0;
capped = false;
if(N == 0) return found;
if(fault_of(row.data()).empty()) found.push_back(row);
vector<double> low, high, root;
if(one_steady_state(low, high, true) && found.size() == 1) return found;
double slowest = *decay[0];
for(int x = 1; x < N; x++) if(*decay[x] < slowest) slowest = *decay[x];
const bool ordered = !groups.empty();
if(ordered){
// The narrowed box is one no trajectory leaves, so in a cooperative
// system the trajectory from its least corner rises monotonically towards
// the least steady state and the one from its greatest corner falls
// towards the greatest: every steady state lies, at any time, in the box
// their two points span. Where both reach the same state and the slopes
// over that box (with the state) contract, it is the only one.
vector<double> ends[2], points[2] = {order_corner(low, high, false), order_corner(low, high, true)};
bool rested[2] = {true, true};
// followed until within 1e-2 of their state, then on to 1e-4 where the slopes do not yet contract
for(double close = 1e-2; close >= 1e-4 && rested[0] && rested[1]; close *= 1e-2){
for(int k = 0; k < 2; k++) rested[k] = rested[k] && settle_from(points[k], found, slowest, ends[k], close);
if(!rested[0] || !rested[1]) break;
vector<double> from(N), to(N);
for(int x = 0; x < N; x++){
from[x] = fmin(fmin(ends[0][x], ends[1][x]), fmin(points[0][x], points[1][x]));
to[x] = fmax(fmax(ends[0][x], ends[1][x]), fmax(points[0][x], points[1][x]));}
// the other starts are spread over that box
low.swap(from); high.swap(to);
if(!same_state(ends[0], ends[1], slowest)) break;
if(slopes_contract(low, high, true)){
followed = 2;
if(found.empty()) return vector<vector<double> >(1, ends[0]);
if(same_state(found[0], ends[0], slowest)) return found;}}
followed = 2;
for(int k = 0; k < 2; k++) if(rested[k]) add_state(found, ends[k], slowest);}
// the least and the greatest corner were followed already
vector<double> least, greatest;
if(ordered){least = order_corner(low, high, false); greatest = order_corner(low, high, true);}
const auto follow = [&](vector<double>& start){
if(ordered && (start == least || start == greatest)) return;
followed++;
if(settle_from(start, found, slowest, root)) add_state(found, root, slowest);};
for(vector<double>& start : vertices(low, high)) follow(start);
for(int round = 0; ; round++){
if(round == kRounds){capped = true; break;}
const size_t before = found.size();
for(vector<double>& start : spread_round(low, high, K, round)) follow(start);
if(found.size() == before) break;}
return found;}

// Upward crossings of node j through `level` between samples, linearly interpolated.
void crossings(const vector<double>& times, const vector<vector<double> >& samples, int j, double level, vector<double>& at){
at.clear();
for(size_t k = 1; k < times.size(); k++){
const double a = samples[k-1][j], b = samples[k][j];
if(a < level && b >= level) at.push_back(times[k-1] + (times[k] - times[k-1])*(level - a)/(b - a));}}

// Why limit_cycle found no period: "integration-failed" (the stepper gave up), "damped" (no node
// swings: the trajectory from zero settles), "no-steady-period" (the period kept changing).
const char *no_period = "";

// The trajectory from `from` at time `start` to time `at`, in `y`.
gsl_odeiv2_driver *probe_driver;
bool probe(const vector<double>& from, double start, double at, vector<double>& y){
y = from;
if(at <= start) return true;
gsl_odeiv2_driver_reset(probe_driver); gsl_odeiv2_driver_reset_hstart(probe_driver, (at - start)/4);
double t = start;
return gsl_odeiv2_driver_apply(probe_driver, &t, at, y.data()) == GSL_SUCCESS;}

// Every node's minimum and maximum over one period from t, the trajectory
// followed step by step: where a node's rate changes sign within a step,
// the time of its extreme is found by regula falsi (the Illinois variant)
// on the step, integrating again from the step's start. The extremes so
// hold at the stepper's tolerance whatever the phase the period starts at.
bool period_range(double& t, vector<double>& y, double period, vector<double>& low, vector<double>& high){
gsl_odeiv2_driver *d = explicit_driver;
const double end = t + period;
low = y; high = y;
vector<double> before(N), f_before(N), f_after(N), at(N), f_at(N);
evaluate(y.data(), f_before.data(), NULL);
double h = d->h;
while(t < end){
before = y;
const double start = t;
if(gsl_odeiv2_evolve_apply(d->e, d->c, d->s, d->sys, &t, end, &h, y.data()) != GSL_SUCCESS){no_period = "integration-failed"; return false;}
evaluate(y.data(), f_after.data(), NULL);
for(int x = 0; x < N; x++){
if(y[x] < low[x]) low[x] = y[x];
if(y[x] > high[x]) high[x] = y[x];
if(!(f_before[x]*f_after[x] < 0)) continue;
double a = 0, b = t - start, fa = f_before[x], fb = f_after[x];
for(int iteration = 0; iteration < 60 && b - a > 1e-13*(t > 1 ? t : 1); iteration++){
const double c = b - fb*(b - a)/(fb - fa);
if(!probe(before, start, start + c, at)){no_period = "integration-failed"; return false;}
evaluate(at.data(), f_at.data(), NULL);
if(at[x] < low[x]) low[x] = at[x];
if(at[x] > high[x]) high[x] = at[x];
if(f_at[x] == 0) break;
if((f_at[x] < 0) == (fb < 0)){b = c; fb = f_at[x]; fa /= 2;}
else{a = c; fa = f_at[x]; fb /= 2;}}}
f_before.swap(f_after);}
d->h = h;
return true;}

// Follows the trajectory at t period by period until it is on its cycle:
// near the onset of a small cycle the period repeats long before the swing
// stops changing. The ranges of successive periods close in geometrically;
// the trajectory is on the cycle when what their change leaves to come is
// below 1e-8 of every node's swing, or when the change, below 1e-9, stops
// shrinking (the stepper's floor). At most 20000 periods: false when it is
// not on the cycle by then (its swing kept changing: no steady period).
bool on_the_cycle(double& t, vector<double>& y, double period){
vector<double> low, high, last_low, last_high;
double last_change = INFINITY;
for(int round = 0; round < 20000; round++){
if(!period_range(t, y, period, low, high)) return false;
if(!last_low.empty()){
double change = 0;
for(int x = 0; x < N; x++){
const double swing = fmax(high[x] - low[x], 1e-12*fabs(high[x]) + 1e-300);
change = fmax(change, fmax(fabs(low[x] - last_low[x]), fabs(high[x] - last_high[x]))/swing);}
// the ratio of two successive changes: three periods at least
const double ratio = last_change < INFINITY ? change/last_change : 1;
if(ratio < 1 ? change*ratio/(1 - ratio) <= 1e-8 : change <= 1e-9 && last_change < INFINITY) return true;
last_change = change;}
last_low.swap(low); last_high.swap(high);}
no_period = "no-steady-period";
return false;}

// The limit cycle the trajectory from zero reaches: its period (relative
// 1e-6 between two successive windows of samples) and, once the trajectory
// is on the cycle, every node's minimum and maximum over one period. False
// when no steady period shows.
bool limit_cycle(double& period, vector<double>& low, vector<double>& high){
vector<double> y(N, 0);
double t = 0, slowest = *decay[0];
for(int x = 1; x < N; x++) if(*decay[x] < slowest) slowest = *decay[x];
gsl_odeiv2_driver_reset(explicit_driver); gsl_odeiv2_driver_reset_hstart(explicit_driver, 1e-6);
double window = 64/slowest, previous = 0;
for(int round = 0; round < 40; round++){
vector<double> times, at;
vector<vector<double> > samples;
const double from = t;
for(int k = 0; k <= 4096; k++){
const double target = from + window*k/4096;
if(k > 0 && gsl_odeiv2_driver_apply(explicit_driver, &t, target, y.data()) != GSL_SUCCESS){no_period = "integration-failed"; return false;}
times.push_back(t); samples.push_back(y);}
// the node that swings most in this window
int j = 0; double widest = -1, level = 0;
for(int x = 0; x < N; x++){
double lo = samples[0][x], hi = lo;
for(const vector<double>& s : samples){if(s[x] < lo) lo = s[x]; if(s[x] > hi) hi = s[x];}
const double width = hi > 0 ? (hi - lo)/hi : 0;
if(width > widest){widest = width; j = x; level = (lo + hi)/2;}}
if(widest < 1e-9){no_period = "damped"; return false;}
crossings(times, samples, j, level, at);
// three periods at least in the window, and 64 samples at least in a period
if(at.size() < 4){window *= 2; previous = 0; continue;}
if(at.size() > 65){window /= 2; previous = 0; continue;}
const double estimate = (at.back() - at.front())/(at.size() - 1);
if(previous > 0 && fabs(estimate - previous) <= 1e-6*estimate){
period = estimate;
return on_the_cycle(t, y, period) && period_range(t, y, period, low, high);}
previous = estimate;}
no_period = "no-steady-period";
return false;}

int run(int argc, char *argv[]){
if(argc < 6){fprintf(stderr, " WARNING ! Usage: STATES table status rank processes starts [trace]\n"); return 1;}
FILE *table = fopen(argv[1], "r"), *status = fopen(argv[2], "r");
if(!table || !status){fprintf(stderr, " WARNING ! Could not open file : %s\n", table ? argv[2] : argv[1]); return 123;}
const long rank = atol(argv[3]), processes = atol(argv[4]);
const int K = atoi(argv[5]);
// "trace": the number of trajectories followed for every row, on standard error
const bool trace = argc > 6 && string(argv[6]) == "trace";
gsl_set_error_handler_off();
groups = order_groups();
for(size_t l = 0; l < links.size(); l++) if(links[l].inhibits) inhibitions_of[links[l].target].push_back(l);
eigen_workspace = gsl_eigen_nonsymm_alloc(N > 0 ? N : 1);
hybrid = gsl_multiroot_fdfsolver_alloc(gsl_multiroot_fdfsolver_hybridsj, N > 0 ? N : 1);
newton = gsl_multiroot_fdfsolver_alloc(gsl_multiroot_fdfsolver_newton, N > 0 ? N : 1);
explicit_driver = gsl_odeiv2_driver_alloc_y_new(&ode, gsl_odeiv2_step_rkf45, 1e-6, 1e-12, 1e-10);
probe_driver = gsl_odeiv2_driver_alloc_y_new(&ode, gsl_odeiv2_step_rkf45, 1e-6, 1e-12, 1e-10);
loose_explicit = gsl_odeiv2_driver_alloc_y_new(&ode, gsl_odeiv2_step_rkf45, 1e-3, 1e-9, 1e-6);
loose_stiff = gsl_odeiv2_driver_alloc_y_new(&ode, gsl_odeiv2_step_msbdf, 1e-3, 1e-9, 1e-6);
gsl_odeiv2_driver_set_nmax(explicit_driver, 2000000);
gsl_odeiv2_driver_set_nmax(loose_explicit, 20000);
gsl_odeiv2_driver_set_nmax(loose_stiff, 20000);
char *line = NULL, *verdict = NULL;
size_t capacity = 0, verdict_capacity = 0;
vector<double> param(Number_of_Parameters), y(N);
// the status file's header
if(getline(&verdict, &verdict_capacity, status) <= 0){fprintf(stderr, " WARNING ! Could not read file : %s\n", argv[2]); return 123;}
for(long r = 0; getline(&line, &capacity, table) > 0; r++){
const bool has_verdict = getline(&verdict, &verdict_capacity, status) > 0;
// "row TAB status TAB reason": the status begins after the first TAB
const string status_text = has_verdict ? string(verdict) : string();
const size_t tab = status_text.find('\t');
if(r % processes != rank) continue;
char *at = line, *end = NULL;
bool complete = true;
for(int p = 0; p < Number_of_Parameters && complete; p++){param[p] = strtod(at, &end); complete = end != at; at = end;}
for(int x = 0; x < N && complete; x++){y[x] = strtod(at, &end); complete = end != at; at = end;}
if(!complete){if(K > 0) printf("%ld S -\n", r); continue;}
assign(param.data());
if(K > 0){
const vector<vector<double> > found = every_state(y, K);
// "r C": the cap of rounds was reached with the last round still finding states
if(capped) printf("%ld C\n", r);
printf("%ld S %d", r, (int)found.size());
// nine significant digits, as the solver writes its states
for(const vector<double>& state : found){printf("\t"); for(int x = 0; x < N; x++) printf(" %.9g", state[x]);}
printf("\n");
if(trace) fprintf(stderr, "%ld followed %d\n", r, followed);}
if(tab != string::npos && status_text.compare(tab, 13, "\toscillation\t") == 0){
double period = 0;
vector<double> low, high;
if(N > 0 && limit_cycle(period, low, high)){
printf("%ld O\t%.9g", r, period);
for(int x = 0; x < N; x++) printf("\t%.9g\t%.9g", low[x], high[x]);
printf("\n");}
else printf("%ld O - %s\n", r, N > 0 ? no_period : "no-nodes");}
// a full disk or a failed write: said, and the process ends short of its rows
if(fflush(stdout) != 0 || ferror(stdout)){
char what[80];
snprintf(what, sizeof what, " WARNING ! Could not write file : states_CPU%ld", rank + 1);
perror(what);
return 1;}}
free(line); free(verdict); fclose(table); fclose(status);
return 0;}

}  // namespace sscheck

int main(int argc, char *argv[]){return sscheck::run(argc, argv);}
)STATES";

}  // namespace

// Copies the text into a new string exactly as it stands, so the markers @vertex_nodes@ and
// @rounds@ are still in it and must be replaced by whole numbers before the result can compile.
// The first bounds the vertex starts, which double with each node: with 8 there, a network of 8
// nodes gets 1L << 8 = 256 of them and one of 9 gets none from vertices. The second bounds the
// spread rounds: with 8 there, rounds 0 to 7 may run, and capped is set if round 7 still added a
// state.
std::string states_main_template() { return kStatesMain; }
