// The principal component analysis of both tables in R.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Writes runfile_PCA.r for each table and sets up module_PCA.
void write_runfile_PCA();
// Runs both analyses at the same time and waits for both.
void execute_PCA();
// The same in two halves, for a run that does other work meanwhile: start_PCA_analyses starts
// both, finish_PCA_analyses prints the module's heading and waits for both.
void start_PCA_analyses();
void finish_PCA_analyses();
// Prints the module's heading, as execute_PCA does.
void announce_PCA();
// Moves the plots into RESULTS.
void cleanup_PCA();
// Prints "  -> done" when both analyses are complete, otherwise what is missing.
// Returns whether the module is complete.
bool report_PCA();

// runfile_PCA.r, as write_runfile_PCA writes it for the `table` ("steady-state" or
// "sensitivity") of `rows` rows: beyond 1,000 rows the scores plot and the biplot draw the rows
// as points without their names.
std::string runfile_PCA_text(const std::string& table, std::size_t rows);
// runfile_PCA.r for a table too large to be held: R reads its rows a block at a time from the
// output of `rows_command` (pca_rows_command) and writes no copy of them.
std::string runfile_PCA_streamed_text(const std::string& table, const std::string& rows_command);

// Everything the module (the extraction included) leaves in the working directory until it
// files it in module_PCA.
std::vector<std::string> pca_working_files();
