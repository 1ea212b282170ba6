/*
 * Builds the --help text from one fixed template and the table of exit statuses, so that no status
 * number is typed into the prose. The template holds a marker, a name between at signs, wherever a
 * status belongs; usage_text() gathers the number of each table entry under its name and hands
 * template and numbers to the expander. Marker and entry are tied by spelling alone, so renaming
 * an entry means renaming its markers too, and some names stand in several places. Nothing is kept
 * between calls.
 */
#include "run/usage.h"

#include "network/exit_status.h"
#include "network/expand.h"

namespace {

// Every "@name@" is a status of the table as the shell sees it; the expander
// refuses a status of the table that the text leaves out.
const char kUsage[] = R"(Usage: Pelmarin [INPUT_FILE]
       Pelmarin --sbml INPUT_FILE [ROW]
       Pelmarin --cpus N INPUT_FILE
       Pelmarin --resume [--cpus N] INPUT_FILE
       Pelmarin --states K INPUT_FILE
       Pelmarin --strict INPUT_FILE
       Pelmarin --sample N [--second-order] INPUT_FILE
       Pelmarin --import FILE [-o OUT.inp] [--force] [--dual both]
       Pelmarin --export-topology INPUT_FILE [--force]

The input file, words separated by white space (the example: Pelmarin
without an argument writes example_input.inp):
  { A (beta[0.001:2:0.1];delta[1]) B (beta[1];delta[1]) }    the nodes
  [ A + B (alpha[1];gamma[1];eta[1:2:4]) B - A (alpha[1];gamma[1];eta[2]) ]
  CPUs = 4
A node takes beta (basal level) and delta (decay constant), a link X + Y
(X activates Y) or X - Y (X inhibits Y) alpha (scaling), gamma (affinity)
and eta (Hill coefficient), each once, in any order. A range start:step:stop
screens start, start*step, ... up to stop (step > 1); one number is a
constant. #comment_start# ... #comment_end# is a comment. A link to an
undeclared node is left out with a warning (refused with --strict).

Run it answered without a terminal:  echo E | Pelmarin file.inp
The results go to RESULTS/ in the current directory (SteadyState.dat,
Sensitivity.dat, the PCA plots), the page of the run to
RESULTS/report.html; the working files to module_SSODE/, module_SENS/ and
module_PCA/. An executed run first removes an earlier run's RESULTS and
module_ directories here (the question says so).

With --sbml it reads and checks the network as a run does and writes it as
an SBML model, INPUT_FILE's name with .xml for .inp, into the current
directory: the parameters at the start values of their ranges, or with ROW
at those of that row (from 1) of RESULTS/SteadyState.dat.
--import writes a Pelmarin input file (FILE's name with .inp, or OUT.inp)
from a topology file (Source Target Type; .topo, .txt, ...), a SIF file
(.sif) or an SBML Level 3 qual model (.xml, .sbml), with default ranges,
never over an existing file without --force, then checks it as a run does.
--dual both takes an SBML input of sign dual or unknown as both an
activation and an inhibition (otherwise it is refused).
--export-topology writes the input file's network as «name».topo and
«name».sif into the current directory (not over existing files without
--force).
--cpus N (or --cpus=N) runs on N CPU cores instead of the input file's
CPUs line: the listing, the parameter blocks and the parallel launches
use N. In a batch job, for example: --cpus "$SLURM_NTASKS".
--resume goes on with the run that was stopped in this directory (killed,
interrupted or timed out), without asking: it keeps what that run finished
and runs only what remains; the results are those of a run never stopped.
It needs the same input file content and CPU count as the stopped run.
--states K (or --states=K) searches every condition for every stable
steady state from the box's vertices and then rounds of K spread points
instead of 16 (0: no search), until a round finds nothing new or 8 rounds;
it is made for networks with a positive circuit (see README.md).
--strict refuses a link that names an undeclared node (status @format@).
--sample N (or --sample=N) screens N points of a Sobol' sequence in
Saltelli's radial design instead of the grid: every parameter with more
than one level is a factor, log-uniform between its first and last level;
N is a power of two from 8 up. The global indices get 95 % intervals;
RESULTS/SampleDesign.dat traces each condition to its point.
--second-order adds the rows BA_i and the pair indices S2 with their
intervals (RESULTS/GlobalSensitivity_pairs.dat): N·(2D+2) conditions.

Exit statuses: @complete@ complete run or starter files written; @answer_r@ answer R;
@no_valid_answer@ no valid answer; @format@ input format error; @unreadable_file@ input file unreadable;
@name@ name not allowed; @shape@ wrong number of parameters or range numbers;
@negative_cpus@ negative CPU count or one beyond the int range; @node_zero@, @link_zero@, @order@, @step@,
@sign@, @repeated_name@ parameter value and repeated-name errors (see README.md);
@decimals@ a range the parameter table cannot carry; @sigint@, @sigterm@ or @sighup@ run
interrupted by SIGINT, SIGTERM or SIGHUP; @directory_in_use@ another run is using the
directory; @lock_unavailable@ the directory's lock file cannot be opened or locked; @steady_state_incomplete@, @sensitivity_incomplete@, @pca_incomplete@ the steady-state, sensitivity or PCA module
incomplete (the first one's status); @missing_program@ a program the modules need
cannot run or the directory is not writable; @screen_too_large@ not enough disk space
or more parameter sets than the programs count;
@usage@ bad command-line usage (an unknown option; --cpus without a whole
number from 1 up, or without an input file; --states without a whole number of start points, or
without an input file; two input files; an input file that is a file the
run writes or removes here; --sbml without an input file or a ROW that is
no row number; --resume without an input file; --sample without a power of
two of at least eight points, or for a network without a factor;
--second-order without --sample; --import or --export-topology without a
file, an output that is the imported file or the name of a file a run
writes or removes here).
With --resume: @nothing_to_resume@ no interrupted run here; @run_complete@ the run here ran to its end;
@input_changed@ the input file changed since the run stopped (also without --resume: changed
while the question waited, nothing run); @other_cpu_count@ another CPU count;
@other_design@ another design (the grid, or another --sample).
With --import: @import_refused@ the file is no network it reads (the line is named); @file_exists@
the file to write exists (--force replaces it); @not_written@ it cannot be written;
and the statuses of the input check. With --export-topology: @file_exists@, @not_written@.
With --sbml: @no_condition_row@ no RESULTS/SteadyState.dat or no such row; @repeated_name@ also a
node name given twice or to a parameter; @not_written@ the file cannot be written;
@invalid_document@ libSBML finds the model inconsistent (a fault of Pelmarin's).

Options: -h, --help  this text;  --version  the version.
)";

}  // namespace

// Returns the finished text and prints nothing. Its wording is bound by usage_test.cc, which cuts
// out the part from "Exit statuses: " to the blank line before "Options:" and takes numbers set
// off by spaces or commas there as statuses. The minimum of --sample stands in that part as the
// word eight; a digit 8 would count as a status and fail the comparison unless the table had it.
// The phrase "from 1 up" is exempt, but only its first occurrence and only while it stays on one
// line.
std::string usage_text() {
  // Keyed by name and not by number, since two faults may share a number: the test allows this for
  // kNotWritten. Each of the two entries then still fills its own marker.
  Fillers statuses;
  // The text shows what a caller finds in $?, not the raw status of the entry. A shell reports a
  // run ended by a signal as 128 plus the signal's number: SIGINT is 2, so @sigint@ becomes 130,
  // SIGTERM is 15 and gives 143, SIGHUP is 1 and gives 129.
  for (const exit_status::Entry& entry : exit_status::kAll)
    statuses[entry.name] = std::to_string(exit_status::seen_by_shell(entry.status));
  // Line breaks stay where the template has them, so a line with markers comes out shorter than it
  // looks here: "@sigint@, @sigterm@ or @sighup@ run" turns into "130, 143 or 129 run", and the
  // next line still begins with "interrupted". The test searches for exactly that pair of lines,
  // so rewrapping them in the template breaks it. One entry serves all its markers, as not_written
  // does under --import, --export-topology and --sbml.
  return expand(kUsage, statuses);
}
