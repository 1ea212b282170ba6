#include "pca/extract.h"

#include <malloc.h>
#include <sys/wait.h>

#include <cstddef>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "network/columns.h"
#include "network/tables.h"
#include "pca/extract_rows.h"
#include "pca/streamed_table.h"
#include "runner/cores.h"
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

// The steady-state extraction and the pass over the sensitivity table, until
// finish_PCA_extraction has waited for them, and what the extraction could not do. The thread
// is held by a pointer, not a static object: a run stopped while it works exits without the
// destructor of a thread not joined ending it.
int extracting = -1;
std::thread* sensitivity_pass = nullptr;
std::string sensitivity_fault;
std::string fault;
// The tables whose analysis reads their rows from the result table, without a PCA table.
bool steady_state_streamed = false;
bool sensitivity_streamed = false;

void note_fault(const std::string& what) {
  if (!what.empty()) fault += (fault.empty() ? "" : "; ") + what;
}

}  // namespace

// A large table is not extracted: its analysis reads the result table a block of rows at a
// time. The script stays the record of which rows and columns it reads.
void start_PCA_steady_state_extraction() {
  fault.clear();
  steady_state_streamed = pca_streams("RESULTS/SteadyState.dat");
  if (steady_state_streamed) {
    write_text("extract_PCA_data_ss.sh", extract_PCA_data_ss_text());
    return;
  }
  write_text("PCA_SteadyState.dat", PCA_data_header_text());
  write_text("extract_PCA_data_ss.sh", extract_PCA_data_ss_text());
  extracting = start_command("sh extract_PCA_data_ss.sh");
  if (extracting < 0) note_fault("the extraction of the steady-state table could not start");
}

// The script is written as the record of the pass, which Pelmarin makes itself.
void start_PCA_sensitivity_extraction() {
  sensitivity_fault.clear();
  sensitivity_streamed = pca_streams("RESULTS/Sensitivity.dat");
  if (sensitivity_streamed) {
    write_text("extract_PCA_data_sens.sh", extract_PCA_data_sens_text());
    return;
  }
  write_text("PCA_Sensitivity.dat", PCA_data_header_text());
  write_text("extract_PCA_data_sens.sh", extract_PCA_data_sens_text());
  const std::size_t first = NODE_NAME.size() + 2, columns = NODE_NAME.size();
  const unsigned threads = run_threads();
  sensitivity_pass = new std::thread([first, columns, threads] {
    std::string why;
    if (append_numbered_columns("RESULTS/Sensitivity.dat", "PCA_Sensitivity.dat", first, columns,
                                threads, &why) < 0)
      sensitivity_fault = "the extraction of the sensitivity table " + why;
  });
}

void finish_PCA_extraction() {
  if (sensitivity_pass != nullptr) {
    sensitivity_pass->join();
    delete sensitivity_pass;
    sensitivity_pass = nullptr;
    // The pass's lines were held by its threads' own heaps, which keep freed memory: given
    // back, so that the run's largest process stays the analysis.
    malloc_trim(0);
    note_fault(sensitivity_fault);
  }
  if (extracting < 0) return;
  const int status = finish_command(extracting);
  extracting = -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    note_fault("the extraction of the steady-state table ended with status " +
               std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) +
               " (see extract_PCA_data_ss.sh in module_PCA)");
}

std::string pca_extraction_fault() { return fault; }

bool pca_table_streamed(const std::string& table) {
  return table == "SteadyState" ? steady_state_streamed : sensitivity_streamed;
}

void extract_PCA_data() {
  start_PCA_steady_state_extraction();
  start_PCA_sensitivity_extraction();
  finish_PCA_extraction();
}
