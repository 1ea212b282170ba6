// The columns of the steady-state table by name, as RESULTS/resultmap.txt
// tells them, matched to the network in the tables: a row is taken by the
// names of its columns, not by their positions, so that a reordered input
// file still gets the values of its own parameters.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

struct ResultMapColumns {
  std::vector<std::string> parameters;  // the names of columns $1 … $P, in order
  std::vector<std::string> nodes;       // the names of columns $P+1 … $P+N, in order
  std::string fault;                    // why the map tells no such columns; empty otherwise
};

// Reads the section "1. SteadyState.dat" of a result map: its lines
// "«parameter» -> $k" and "«node» (N«i») -> $k".
ResultMapColumns read_result_map(std::istream& map);

struct TableColumns {
  std::vector<std::size_t> parameter;  // per parameter of the network (column order): its column
  std::vector<std::size_t> node;       // per node of the network: its column among the nodes
  std::string fault;                   // why the table's columns do not fit the network
};

// Finds every parameter (names in the network's column order) and node of
// the network among the columns of the map at `map_path`; `input_name`
// names the input file in the fault.
TableColumns match_table_columns(const std::string& map_path,
                                 const std::vector<std::string>& parameters,
                                 const std::vector<std::string>& nodes,
                                 const std::string& input_name);
