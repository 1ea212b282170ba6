// The in-memory model of the network: global tables filled once by the
// reader and only read afterwards by every pipeline step.
#pragma once

#include <map>
#include <string>
#include <vector>

// Node tables, one entry per node in input order (node index i).
extern std::vector<std::string> NODE_NAME;  // the node's name
extern std::vector<int> NODE_ID;            // i itself
extern std::map<std::string, int>
    map_NODE_ID;  // node name -> node index (the later one if repeated)
extern std::vector<std::vector<std::string>>
    v2_NODES_PARNAME;  // node i's parameter names, "<par>_<node>"
extern std::vector<std::vector<std::vector<double>>>
    v3_NODES_PARAMS;  // node i's ranges: start, step, stop

// Link tables, one entry per surviving reaction in input order (link index l).
extern std::vector<std::string>
    LINK_NAME;  // "<src>a<tgt>" (activation) or "<src>i<tgt>" (inhibition)
extern std::vector<std::string> LINK_SCHEME;  // "<src> ---> <tgt>" or "<src> ---| <tgt>"
extern std::vector<int> LINK_ID;              // l itself
extern std::vector<std::vector<std::string>>
    v2_LINKS_PARNAME;  // link l's parameter names, "<par>_<link>"
extern std::vector<std::vector<std::vector<double>>>
    v3_LINKS_PARAMS;                                   // link l's ranges: start, step, stop
extern std::vector<std::string> LINK_SCHEME_Graphviz;  // link l's diagram edge "<src> -> <tgt>"
// Link l's two nodes and its kind, as the reader registered them: what the
// scheme text shows, for code that needs the parts rather than the display.
struct LinkEnds {
  std::string source;
  bool activation;
  std::string target;
};
extern std::vector<LinkEnds> LINK_ENDS;

// The text of every comment of the input file in file order, its words joined
// by one blank: the user's description of the network.
extern std::vector<std::string> NETWORK_COMMENTS;

// What the reader let pass but the user should hear of (a link to an undeclared node), a
// line each, for the console and the page of the run.
extern std::vector<std::string> INPUT_WARNINGS;

// Scratch tables of the reader: the one node or link being built.
extern std::vector<std::string> v1_NODES_PARNAME;
extern std::vector<std::vector<double>> v2_NODES_PARAMS;
extern std::vector<std::string> v1_LINKS_PARNAME;
extern std::vector<std::vector<double>> v2_LINKS_PARAMS;

// Run settings.
extern int number_of_CPUs;               // solver processes of the steady-state run (default 1)
extern int counter_sensitivity_threads;  // varied parameters, one sensitivity process each
extern std::string str_compile_GSL;      // the command that compiles the generated solver
extern bool strict_input;  // --strict: a link to an undeclared node is refused, not left out

// Empties every table and restores the settings' initial values (tests, fuzzing).
void reset_network_tables();
