#include "pca/extract.h"

#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

#include "network/columns.h"
#include "network/tables.h"
#include "runner/shell.h"

namespace {

// The awk print list: the row number, then every column as "$k," followed by a blank.
std::string numbered_columns(std::size_t first_field) {
  std::string list;
  for (std::size_t c = 0; c < NODE_NAME.size(); ++c)
    list += "$" + std::to_string(first_field + c) + ",\" \" ";
  return list;
}

// The same line as one string, "row $k  $l  ", for a test before it is printed.
std::string numbered_columns_text(std::size_t first_field) {
  std::string text = "counter++";
  for (std::size_t c = 0; c < NODE_NAME.size(); ++c)
    text += " \" \" $" + std::to_string(first_field + c) + " \" \"";
  return text + " \" \"";
}

// A condition without a steady state has every node's value written as 0.
std::string all_steady_states_zero(std::size_t first_field) {
  std::string condition;
  for (std::size_t c = 0; c < NODE_NAME.size(); ++c) {
    if (c > 0) condition += " && ";
    condition += "$" + std::to_string(first_field + c) + "==0 ";
  }
  return condition;
}

void write_text(const char* path, const std::string& text) {
  std::ofstream out(path, std::ios::out | std::ios::trunc);
  out << text;
}

}  // namespace

std::string PCA_data_header_text() {
  std::string line;
  for (const std::string& name : NODE_NAME) line += " " + name;
  return line + "\n";
}

// Steady states are fields P+1 ... P+N of a steady-state line. The script appends the rows to
// the header in one pass.
std::string extract_PCA_data_ss_text() {
  const std::size_t first = parameter_count() + 1;
  return "awk '!( " + all_steady_states_zero(first) + ") {print counter++," +
         numbered_columns(first) + "}' " + " RESULTS/SteadyState.dat >> PCA_SteadyState.dat" +
         "\n\n";
}

// Sensitivities are fields N+2 ... 2N+1, after the N labels and the largest value. A row with
// an infinite or undefined sensitivity ("inf", "nan" in its line) is dropped; the row numbers
// keep their gaps.
std::string extract_PCA_data_sens_text() {
  const std::size_t first = NODE_NAME.size() + 2;
  return "awk '{row = " + numbered_columns_text(first) + "; if (row !~ /inf|nan/) print row}' " +
         " RESULTS/Sensitivity.dat >> PCA_Sensitivity.dat" + "\n\n";
}

namespace {

// The extraction start_PCA_extraction started, until finish_PCA_extraction has waited for it.
int extracting = -1;

}  // namespace

// Both passes at once, each over its own table into its own file.
void start_PCA_extraction() {
  write_text("PCA_SteadyState.dat", PCA_data_header_text());
  write_text("extract_PCA_data_ss.sh", extract_PCA_data_ss_text());
  write_text("PCA_Sensitivity.dat", PCA_data_header_text());
  write_text("extract_PCA_data_sens.sh", extract_PCA_data_sens_text());
  extracting = start_command("sh extract_PCA_data_ss.sh & sh extract_PCA_data_sens.sh; wait");
}

void finish_PCA_extraction() {
  finish_command(extracting);
  extracting = -1;
}

void extract_PCA_data() {
  start_PCA_extraction();
  finish_PCA_extraction();
}
