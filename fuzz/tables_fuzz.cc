// Fuzz target: the tables a finished run leaves, read as the modules and
// --sbml read them: the result map and a row of the steady-state table for
// --sbml ROW, the steady-state and sensitivity tables (inf and nan
// included) for the modules' checks, the check processes' verdicts for
// the merge of the row check, and a search process's answers for the merge
// of the search. The input holds the files one after another,
// separated by NUL bytes. Nothing may crash, hang or read out of bounds, and
// what the readers accept must hold what they promise.
#include <sys/stat.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/scratch_directory.h"
#include "network/columns.h"
#include "network/reader.h"
#include "network/tables.h"
#include "sbml/condition_row.h"
#include "sbml/table_columns.h"
#include "sensitivity/sens_check.h"
#include "steadystate/rowcheck_merge.h"
#include "steadystate/rowcheck_run.h"
#include "steadystate/solver_check.h"
#include "steadystate/states_merge.h"

namespace {

// The example network: 15 parameters, beta_A (column 3) varied over 7 values, 3 nodes.
const char kNetwork[] =
    "{\nA (beta[0.001:2:0.1];delta[1:2:1])\nB (beta[0.001:2:0.001];delta[1:2:1])\n"
    "C (beta[0.001:2:0.001];delta[1:2:1])\n}\n[\nA + B (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\n"
    "B + C (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\nC - B (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\n"
    "]\nCPUs = 1\n";

// The files, in the order the parts of an input fill them.
const char* const kFiles[] = {"RESULTS/resultmap.txt",
                              "RESULTS/SteadyState.dat",
                              "module_SENS/tmp_sensitivity_lengths",
                              "RESULTS/Sensitivity.dat",
                              "checked_CPU1",
                              "uncomplete_runs.par",
                              "states_CPU1"};

void write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void make_executable(const std::string& path) {
  write(path, "#!/bin/sh\n");
  if (chmod(path.c_str(), 0755) != 0) std::abort();
}

std::int64_t line_count(const std::string& path) {
  std::ifstream in(path);
  std::int64_t lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enter_scratch_directory("pelmarin-tables-fuzz-");
  for (const char* sub : {"RESULTS", "module_SSODE", "module_SENS"})
    if (mkdir(sub, 0755) != 0) std::abort();
  write("net.inp", kNetwork);
  reset_network_tables();
  if (load_network("net.inp")) std::abort();
  // The programs' files the checks look for, and the enumeration of the 7 sets.
  make_executable("module_SSODE/SSODE");
  make_executable("module_SENS/SENS");
  std::string enumeration;
  for (int set = 0; set < 7; ++set) {
    for (int p = 0; p < 15; ++p) enumeration += " 1";
    enumeration += "\n";
  }
  write("module_SSODE/ParameterBlock_CPU1", enumeration);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts(1);
  for (char c : input) {
    if (c == '\0' && parts.size() < std::size(kFiles))
      parts.emplace_back();
    else
      parts.back() += c;
  }
  for (std::size_t k = 0; k < std::size(kFiles); ++k) {
    if (k < parts.size())
      write(kFiles[k], parts[k]);
    else
      std::remove(kFiles[k]);
  }
  const std::size_t parameters = parameter_count();
  const std::size_t nodes = NODE_NAME.size();
  std::vector<std::string> names;
  for (const ColumnParameter& p : parameters_in_column_order()) names.push_back(p.name);

  // --sbml ROW: the map, the columns matched by name, the row.
  std::istringstream map(parts[0]);
  const ResultMapColumns columns = read_result_map(map);
  check(columns.fault.empty() == (!columns.parameters.empty() && !columns.nodes.empty()));
  const TableColumns matched =
      match_table_columns("RESULTS/resultmap.txt", names, NODE_NAME, "net.inp");
  if (matched.fault.empty()) {
    check(matched.parameter.size() == parameters && matched.node.size() == nodes);
    for (std::size_t column : matched.parameter) check(column < parameters);
    for (std::size_t column : matched.node) check(column < nodes);
  }
  const ConditionRow row =
      read_condition_row("RESULTS/SteadyState.dat", 1 + size % 9, parameters, nodes);
  if (row.fault.empty()) {
    check(row.parameters.size() == parameters && row.steady_state.size() == nodes);
    for (double value : row.parameters) check(std::isfinite(value));
  }

  // The modules' checks of their tables.
  (void)steady_state_shortfall();
  (void)sensitivity_shortfall();

  // The merge of the row check: its header and one status line per row, whatever the verdicts.
  const std::int64_t rows = line_count("RESULTS/SteadyState.dat");
  const RowCheckMerge merge = merge_checked_rows(1);
  check(merge.counts.rows() == rows);
  if (merge.unwritten.empty()) {
    check(line_count("RESULTS/SteadyState.dat") == rows);
    check(line_count("RESULTS/SteadyState_status.dat") == rows + 1);
    (void)report_checked_rows();

    // The merge of the search: written only whole, a line for every oscillating row.
    std::int64_t oscillating = 0;
    {
      std::ifstream status("RESULTS/SteadyState_status.dat");
      for (std::string line; std::getline(status, line);)
        oscillating += line.find("\toscillation\t") != std::string::npos;
    }
    std::remove("RESULTS/Oscillations.dat");
    const StatesMerge states = merge_states(1, rows, true);
    if (states.unwritten.empty() && states.unfinished.empty())
      check(line_count("RESULTS/Oscillations.dat") == oscillating + 1 &&
            states.counts.oscillating == oscillating && states.counts.unmeasured <= oscillating &&
            line_count("RESULTS/SteadyState_states.dat") >= 1);
    else
      check(!std::ifstream("RESULTS/Oscillations.dat").good());
  }
  return 0;
}
