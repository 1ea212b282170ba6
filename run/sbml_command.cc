/*
 * Exports the network of an input file as an SBML document in the working directory. The input is
 * loaded and checked first, then a condition is filled with start values, and a given row replaces
 * its parameters and steady state with those of the results table. The document is built from that
 * condition, checked for consistency and only then written. Every failure ends the process through
 * fail or refuse, so each step can rely on the ones before it.
 */
#include "run/sbml_command.h"

#include <sbml/SBMLWriter.h>

#include <iostream>
#include <memory>

#include "network/checks.h"
#include "network/columns.h"
#include "network/reader.h"
#include "network/refusal.h"
#include "network/tables.h"
#include "sbml/condition_row.h"
#include "sbml/sbml_export.h"
#include "sbml/table_columns.h"

namespace {

const char kTable[] = "RESULTS/SteadyState.dat";
const char kResultMap[] = "RESULTS/resultmap.txt";
const char kUsage[] = "Usage: Pelmarin --sbml INPUT_FILE [ROW]";

// Sets a blank line before and after the message. Callers go on without a return, which holds
// because refuse does not come back.
[[noreturn]] void fail(const std::vector<std::string>& lines, int status) {
  std::vector<std::string> message = {""};
  message.insert(message.end(), lines.begin(), lines.end());
  message.push_back("");
  refuse(message, status);
}

// A row number: decimal digits only, from 1 on. A number too large to hold
// is beyond every table and stays so.
bool parse_row(const std::string& text, unsigned long long& row) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const unsigned long long largest = ~0ULL;
  row = 0;
  for (char c : text) {
    const unsigned long long digit = static_cast<unsigned long long>(c - '0');
    // The test comes before the multiplication, which could wrap. With row at 1844674407370955161
    // a digit 5 still fits, while a 6 gives the largest value, and further digits leave it there.
    row = row > (largest - digit) / 10 ? largest : row * 10 + digit;
  }
  // Zero is refused because sbml_command uses row 0 to mean that no row was given.
  return row > 0;
}

std::string base_name(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string sbml_file_name(const std::string& input_path) {
  // Dropping the directory puts the file in the working directory: "models/a.inp" gives "a.xml".
  return without_inp(base_name(input_path)) + ".xml";
}

int sbml_command(const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments.size() > 2)
    fail({"Error ! --sbml takes the input file and at most a row number.", kUsage},
         exit_status::kUsage);
  unsigned long long row = 0;
  if (arguments.size() == 2 && !parse_row(arguments[1], row))
    fail({"Error ! The ROW \"" + arguments[1] + "\" is no row number: rows of " + kTable +
              " count from 1.",
          kUsage},
         exit_status::kUsage);

  const std::string& input_path = arguments[0];
  if (Refused refused = load_network(input_path)) refuse(*refused);
  if (Refused refused = check_input()) refuse(*refused);
  const std::string clash = sbml_name_clash();
  if (!clash.empty()) fail({"Error ! " + clash}, exit_status::kRepeatedName);

  const std::string input_name = base_name(input_path);
  SbmlCondition condition = start_values();
  if (row > 0) {
    // The sizes of the loaded network are passed along as the numbers of parameters and nodes.
    const ConditionRow table_row =
        read_condition_row(kTable, row, condition.parameters.size(), NODE_NAME.size());
    if (!table_row.fault.empty())
      fail({"Error ! " + table_row.fault}, exit_status::kNoConditionRow);
    // The table's columns by their names: the input's lines may have been reordered since.
    std::vector<std::string> parameters;
    for (const ColumnParameter& p : parameters_in_column_order()) parameters.push_back(p.name);
    const TableColumns columns = match_table_columns(kResultMap, parameters, NODE_NAME, input_name);
    if (!columns.fault.empty()) fail({"Error ! " + columns.fault}, exit_status::kNoConditionRow);
    // Entry i holds the table position of parameter i: if the table has B, A and the input A, B,
    // the positions are 1, 0.
    for (std::size_t i = 0; i < parameters.size(); ++i)
      condition.parameters[i] = table_row.parameters[columns.parameter[i]];
    // Cleared first because the loop appends; afterwards there is one value per node, in the order
    // of NODE_NAME.
    condition.steady_state.clear();
    for (std::size_t x = 0; x < NODE_NAME.size(); ++x)
      condition.steady_state.push_back(table_row.steady_state[columns.node[x]]);
    condition.row = row;
  }

  const std::unique_ptr<SBMLDocument> document = sbml_document(condition, input_name);
  // Checked before writing, so an inconsistent model leaves no new file behind.
  std::vector<std::string> errors = sbml_errors(*document);
  if (!errors.empty()) {
    errors.insert(errors.begin(),
                  "Internal error ! libSBML finds the model of " + input_name +
                      " inconsistent; nothing was written. Please report this with the input "
                      "file:");
    fail(errors, exit_status::kInvalidDocument);
  }
  const std::string file = sbml_file_name(input_path);
  // writeSBMLToFile reports failure by returning zero, not by throwing.
  if (!writeSBMLToFile(document.get(), file.c_str()))
    fail({"Error ! " + file + " cannot be written in the working directory."},
         exit_status::kNotWritten);
  std::cout << file << std::endl;
  return 0;
}
