/*
 * Defines the storage behind the header's extern declarations, so the whole process shares one
 * network model and one set of run settings. Tables start empty and settings at their defaults.
 * The reset brings both back to that state, so another input can be read without entries left from
 * the last.
 */
#include "network/tables.h"

std::vector<std::string> NODE_NAME;
std::vector<int> NODE_ID;
// Repeated names share one key, so this map can be smaller than NODE_NAME and must not be used to
// count nodes.
std::map<std::string, int> map_NODE_ID;
std::vector<std::vector<std::string>> v2_NODES_PARNAME;
std::vector<std::vector<std::vector<double>>> v3_NODES_PARAMS;

std::vector<std::string> LINK_NAME;
std::vector<std::string> LINK_SCHEME;
std::vector<int> LINK_ID;
std::vector<std::vector<std::string>> v2_LINKS_PARNAME;
std::vector<std::vector<std::vector<double>>> v3_LINKS_PARAMS;
std::vector<std::string> LINK_SCHEME_Graphviz;
std::vector<LinkEnds> LINK_ENDS;

std::vector<std::string> NETWORK_COMMENTS;
std::vector<std::string> INPUT_WARNINGS;

std::vector<std::string> v1_NODES_PARNAME;
std::vector<std::vector<double>> v2_NODES_PARAMS;
std::vector<std::string> v1_LINKS_PARNAME;
std::vector<std::vector<double>> v2_LINKS_PARAMS;

namespace {
// Libraries follow the source, and gsl precedes the cblas it calls, because a static link resolves
// symbols left to right.
const char* const kCompileGSL = "g++ -O2 -fno-math-errno -o SSODE SSODE.cc  -lgsl -lgslcblas -lm";
}

int number_of_CPUs = 1;
int counter_sensitivity_threads = 0;
std::string str_compile_GSL = kCompileGSL;
bool strict_input = false;

void reset_network_tables() {
  NODE_NAME.clear();
  NODE_ID.clear();
  map_NODE_ID.clear();
  v2_NODES_PARNAME.clear();
  v3_NODES_PARAMS.clear();
  LINK_NAME.clear();
  LINK_SCHEME.clear();
  LINK_ID.clear();
  v2_LINKS_PARNAME.clear();
  v3_LINKS_PARAMS.clear();
  LINK_SCHEME_Graphviz.clear();
  LINK_ENDS.clear();
  NETWORK_COMMENTS.clear();
  INPUT_WARNINGS.clear();
  v1_NODES_PARNAME.clear();
  v2_NODES_PARAMS.clear();
  v1_LINKS_PARNAME.clear();
  v2_LINKS_PARAMS.clear();
  // These defaults repeat the initializers above, so a changed default must be changed in both
  // places.
  number_of_CPUs = 1;
  counter_sensitivity_threads = 0;
  str_compile_GSL = kCompileGSL;
  strict_input = false;
}
