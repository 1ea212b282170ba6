/*
 * Puts a gene network into a text file of plain numbers and supplies the C++ text with which a
 * program reads that file back, so that one compiled program can serve many networks. The writing
 * and the reading half share a fixed order: four counts, then the terms node by node, then one
 * line per node. Changing the order on one side means changing it on the other. The last function
 * joins the two, writing the numbers first and then fetching a program built beforehand, with a
 * return value that tells the caller whether it must compile instead.
 */
#include "steadystate/network_file.h"

#include <cstddef>
#include <cstdio>
#include <iostream>
#include <map>
#include <vector>

#include "network/columns.h"
#include "network/incoming_links.h"
#include "network/tables.h"
#include "runner/compile_cache.h"
#include "runner/precompiled_headers.h"
#include "runner/replacing_file.h"
#include "steadystate/circuits.h"

// The reader's text holds the file name as a literal, so the name given to use_prebuilt_program
// must be the one the program's source was made with.
const char* const kSolverNetworkFile = "SSODE_network.txt";
const char* const kCheckNetworkFile = "SSCHECK_network.txt";
const char* const kStatesNetworkFile = "STATES_network.txt";

namespace {

// C's stdio and std:: names only: the programs that take these lines differ in what they
// include and in the names they use.
const char kReader[] = R"NETWORK(/* ---- The network, read from @network_file@ before main ---- */
int network_N = 0, network_P = 0, network_T = 0, network_basin_check = 0;
// every Hill term in the order of the equations: its source node, the columns of its alpha,
// gamma and eta
std::vector<int> term_source, term_alpha, term_gamma, term_eta;
// every node: the columns of its beta and delta, its counts of activations and inhibitions
std::vector<int> node_beta, node_delta, node_activations, node_inhibitions;
// the current set, in column order
std::vector<double> parameter_value;

bool read_count(FILE *in, long lowest, long highest, int *count){
long n;
if(fscanf(in, "%ld", &n) != 1 || n < lowest || n > highest) return false;
*count = (int)n;
return true;}

bool read_network_from(FILE *in){
const long most = 1000000;
if(!read_count(in, 1, most, &network_N) || !read_count(in, 1, most, &network_P) ||
   !read_count(in, 0, most, &network_T) || !read_count(in, 0, 1, &network_basin_check)) return false;
for(std::vector<int>* column : {&term_source, &term_alpha, &term_gamma, &term_eta}) column->resize(network_T);
for(int k = 0; k < network_T; k++)
if(!read_count(in, 0, network_N - 1, &term_source[k]) || !read_count(in, 0, network_P - 1, &term_alpha[k]) ||
   !read_count(in, 0, network_P - 1, &term_gamma[k]) || !read_count(in, 0, network_P - 1, &term_eta[k])) return false;
for(std::vector<int>* column : {&node_beta, &node_delta, &node_activations, &node_inhibitions}) column->resize(network_N);
long terms = 0;
for(int x = 0; x < network_N; x++){
if(!read_count(in, 0, network_P - 1, &node_beta[x]) || !read_count(in, 0, network_P - 1, &node_delta[x]) ||
   !read_count(in, 0, network_T, &node_activations[x]) || !read_count(in, 0, network_T, &node_inhibitions[x])) return false;
terms += (long)node_activations[x] + node_inhibitions[x];}
char more[2];
if(terms != network_T || fscanf(in, " %1s", more) == 1) return false;
parameter_value.assign(network_P, 0);
return true;}

bool read_network(const char *path){
FILE *in = fopen(path, "r");
if(!in) return false;
const bool whole = read_network_from(in);
fclose(in);
return whole;}

bool network_or_exit(const char *path){
if(!read_network(path)){fprintf(stderr, " WARNING ! Could not read the network file : %s\n", path); exit(124);}
return true;}

const bool network_read = network_or_exit("@network_file@");
/* ---- The network ----END */)NETWORK";

// "«source» «α» «γ» «η»" of a Hill term.
std::string term_line(const IncomingLink& in, const std::map<std::string, std::size_t>& column) {
  // The reader uses this number as an index from 0 to N-1, so it has to agree with the position of
  // the node's own line, which follows NODE_NAME.
  std::string line = std::to_string(map_NODE_ID.at(in.source));
  // The names must come as alpha, gamma, eta: the reader tells the three columns apart by position
  // alone. A name without a column throws out_of_range.
  for (const std::string& name : v2_LINKS_PARNAME[in.link])
    line += " " + std::to_string(column.at(name));
  return line + "\n";
}

// The address of every node's parameter at `position` (0: β, 1: δ).
std::string node_parameter_addresses(const char* position) {
  // `position` is the word beta or delta, completing node_beta or node_delta. The result is a C++
  // expression, a lambda called on the spot. Its pointers stay good from set to set because the
  // assignments overwrite the elements of parameter_value in place.
  return std::string(
             "[]{std::vector<const double*> made; for(int x = 0; x < network_N; x++) "
             "made.push_back(&parameter_value[node_") +
         position + "[x]]); return made;}()";
}

}  // namespace

std::string solver_network_text() {
  std::map<std::string, std::size_t> column;
  const std::vector<ColumnParameter> columns = parameters_in_column_order();
  // Columns count from 0, as the reader's indices into parameter_value do.
  for (std::size_t c = 0; c < columns.size(); ++c) column[columns[c].name] = c;
  std::string terms, nodes;
  std::size_t count = 0;
  for (std::size_t x = 0; x < NODE_NAME.size(); ++x) {
    const std::vector<IncomingLink> in = activations(NODE_NAME[x]);
    const std::vector<IncomingLink> out = inhibitions(NODE_NAME[x]);
    // No sign is written with a term. The reader recovers it from the order, activations first,
    // and from the two counts on the node's line.
    for (const std::vector<IncomingLink>* kind : {&in, &out})
      for (const IncomingLink& link : *kind) terms += term_line(link, column);
    count += in.size() + out.size();
    nodes += std::to_string(column.at(v2_NODES_PARNAME[x][0])) + " " +
             std::to_string(column.at(v2_NODES_PARNAME[x][1])) + " " + std::to_string(in.size()) +
             " " + std::to_string(out.size()) + "\n";
  }
  // The flag is also 1 when the circuit search stopped at its bound, since a positive circuit may
  // then be unseen. For A+B, B+C, C-B the search completes with one negative circuit, so the line
  // begins with 3 and ends with "3 0": three nodes, three terms, no positive circuit.
  return std::to_string(NODE_NAME.size()) + " " + std::to_string(columns.size()) + " " +
         std::to_string(count) + " " + (find_circuits().can_be_multistable() ? "1" : "0") + "\n" +
         terms + nodes;
}

// Reading happens while the global network_read is initialised. It stands last in the text because
// globals of one source file are initialised in order, and the vectors it fills must exist by
// then.
std::string network_reader_text(const std::string& file) {
  return expand(kReader, {{"network_file", file}});
}

Fillers read_network_equations_fillers(const std::string& file) {
  // In the links expression k runs on through all terms while m restarts at each node. With one
  // activation and one inhibition, m=0 gives false and m=1 gives true for the inhibition flag.
  return {
      {"declarations", network_reader_text(file)},
      {"assignments", "for(int c = 0; c < network_P; c++) parameter_value[c] = param[c];"},
      // the links as the generated lines list them: into every node, its activations first
      {"links",
       "[]{std::vector<Link> made; int k = 0; for(int x = 0; x < network_N; x++) for(int m = 0; "
       "m < node_activations[x] + node_inhibitions[x]; m++, k++) made.push_back({term_source[k], "
       "x, m >= node_activations[x], &parameter_value[term_alpha[k]], "
       "&parameter_value[term_gamma[k]], &parameter_value[term_eta[k]]}); return made;}()"},
      {"betas", node_parameter_addresses("beta")},
      {"deltas", node_parameter_addresses("delta")},
      {"N", "network_N"},
      {"P", "network_P"},
  };
}

bool use_prebuilt_program(const std::string& program, const std::string& compile,
                          const std::string& source, const std::string& network_file) {
  // Written before the copy, so a failed write ends here and no program is fetched that would lack
  // its network.
  if (!write_replacing(network_file, solver_network_text()).empty()) return false;
  const BuiltProgram built = copy_built_program(compile, source, program, precompiled_directory());
  if (built.copied) return true;
  // An empty fault means there was simply nothing to copy, which is passed over in silence.
  if (!built.fault.empty())
    std::cout << "---> " << program << " built with Pelmarin " << built.fault << ": " << program
              << " is compiled for this network" << std::endl;
  std::remove(network_file.c_str());
  return false;
}
