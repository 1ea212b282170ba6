// RESULTS/columns.tsv: every column of the two result tables by its number, a name fit for a
// data frame, and its kind, for reading the tables in R or Python.
#pragma once

#include <string>

// The text of RESULTS/columns.tsv: the header "table\tcolumn\tname\tkind", then one line per
// column of SteadyState.dat and of Sensitivity.dat, numbered from 1 as resultmap.txt numbers
// them (the fields of a line split at runs of blanks). The names are unique within a table:
// the parameters and nodes as the input names them, in Sensitivity.dat with the block's prefix
// (label_, S_, start_, end_) and max_S for the largest sensitivity.
std::string column_table();

// Writes column_table() into RESULTS/columns.tsv (through RESULTS/columns.tsv.part); empty, or
// which file could not be written and why.
std::string write_column_table();
