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

// Run one after another, each script complete on disk before it runs. The sed filters drop
// rows with an infinite or undefined sensitivity; the row numbers keep their gaps.
const char* const kSteadyStateCommands[] = {
    "sh extract_PCA_data_ss.sh",
    "cat dataheader.txt tmp_PCA_SteadyState.dat > PCA_SteadyState.dat",
};
const char* const kSensitivityCommands[] = {
    "sh extract_PCA_data_sens.sh",
    "sed '/inf/d' tmp_PCA_Sensitivity.dat > tmp_PCA_Sensitivity.dat_tmp_rm_inf",
    "sed '/nan/d' tmp_PCA_Sensitivity.dat_tmp_rm_inf > tmp_PCA_Sensitivity.dat",
    "cat dataheader.txt tmp_PCA_Sensitivity.dat > PCA_Sensitivity.dat",
};

}  // namespace

std::string PCA_data_header_text() {
  std::string line;
  for (const std::string& name : NODE_NAME) line += " " + name;
  return line + "\n";
}

// Steady states are fields P+1 ... P+N of a steady-state line.
std::string extract_PCA_data_ss_text() {
  const std::size_t first = parameter_count() + 1;
  return "awk '!( " + all_steady_states_zero(first) + ") {print counter++," +
         numbered_columns(first) + "}' " + " RESULTS/SteadyState.dat > tmp_PCA_SteadyState.dat" +
         "\n\n";
}

// Sensitivities are fields N+2 ... 2N+1, after the N labels and the largest value.
std::string extract_PCA_data_sens_text() {
  const std::size_t first = NODE_NAME.size() + 2;
  return "awk '{if (NR!=0){print counter++, " + numbered_columns(first) + "}}' " +
         " RESULTS/Sensitivity.dat > tmp_PCA_Sensitivity.dat" + "\n\n";
}

void extract_PCA_data() {
  write_text("dataheader.txt", PCA_data_header_text());
  write_text("extract_PCA_data_ss.sh", extract_PCA_data_ss_text());
  for (const char* command : kSteadyStateCommands) run_command(command);
  write_text("extract_PCA_data_sens.sh", extract_PCA_data_sens_text());
  for (const char* command : kSensitivityCommands) run_command(command);
}
