// pelmarin_pca_rows KIND TABLE FIRST_FIELD COLUMNS THREADS: writes to standard output the node
// values of the rows of TABLE that the PCA analyses (KIND "steady-state" or "sensitivity"), as
// doubles in the machine's order, for the analysis of a large table to read a block at a time.
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "network/exit_status.h"
#include "pca/row_stream.h"

namespace {

bool whole_number(const char* text, unsigned long* value) {
  char* end = nullptr;
  *value = std::strtoul(text, &end, 10);
  return *text != '\0' && *end == '\0' && *value > 0;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long first = 0, columns = 0, threads = 0;
  const std::string kind = argc == 6 ? argv[1] : "";
  if ((kind != "steady-state" && kind != "sensitivity") || !whole_number(argv[3], &first) ||
      !whole_number(argv[4], &columns) || !whole_number(argv[5], &threads)) {
    std::cerr << "usage: pelmarin_pca_rows steady-state|sensitivity TABLE FIRST_FIELD COLUMNS "
                 "THREADS"
              << std::endl;
    return exit_status::kUsage;
  }
  std::string fault;
  const long long rows = stream_node_values(
      argv[2], kind == "sensitivity" ? PCARows::kSensitivity : PCARows::kSteadyState, first,
      columns, static_cast<unsigned>(threads), STDOUT_FILENO, &fault);
  if (rows < 0) {
    std::cerr << "pelmarin_pca_rows: " << fault << std::endl;
    return fault.rfind("could not read", 0) == 0 ? exit_status::kUnreadableFile
                                                 : exit_status::kNotWritten;
  }
  return exit_status::kComplete;
}
