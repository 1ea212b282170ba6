// Reading the TAB-separated tables a run writes beside its two result tables, as a test reads
// them: every line must have its header's fields, or the test fails.
#pragma once

#include <string>
#include <vector>

// The lines of a header-led table below its header, split at TABs. A missing header (when
// `header` is not empty: the one expected) or a line of another number of fields fails the test.
std::vector<std::vector<std::string>> tsv_rows(const std::string& path,
                                               const std::string& header = "");

// Each row's status of RESULTS/SteadyState_status.dat (or `path`) as one text, "settled" or
// "oscillation not-settled"; rows not numbered 1, 2, … in order fail the test.
std::vector<std::string> status_words(const std::string& path = "RESULTS/SteadyState_status.dat");

// Every row's states from RESULTS/SteadyState_states.dat, one line a state: "row TAB state TAB
// value…" under the header of the nodes of the tables, the rows in order and a row's states
// numbered from 1; anything else fails the test. One list of states for each of `rows` rows.
std::vector<std::vector<std::vector<double>>> states_by_row(std::size_t rows);
