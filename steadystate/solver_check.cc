#include "steadystate/solver_check.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "network/columns.h"
#include "network/tables.h"
#include "run/line_scan.h"

namespace {

// The screen is the full grid of the parameters' values, so the number of its
// sets is the product of the numbers of values each column takes. A block cut
// off at a line end still has its lines whole but misses sets.
struct Enumeration {
  LineScan scan;
  bool whole_grid = false;
};

Enumeration read_enumeration(std::size_t parameters) {
  std::vector<std::set<std::string>> values(parameters);
  Enumeration enumeration;
  enumeration.scan = scan_lines("module_SSODE/WholeParameterBlock", [&](const std::string& line) {
    std::istringstream fields(line);
    std::string value;
    std::size_t column = 0;
    while (fields >> value && column < parameters) values[column++].insert(value);
    return column == parameters && !(fields >> value);
  });
  double grid = 1;
  for (const std::set<std::string>& column : values) grid *= static_cast<double>(column.size());
  enumeration.whole_grid = grid == static_cast<double>(enumeration.scan.lines);
  return enumeration;
}

}  // namespace

std::string steady_state_shortfall() {
  const std::size_t parameters = parameters_in_column_order().size();
  const std::size_t nodes = NODE_NAME.size();
  if (!is_executable_file("module_SSODE/SSODE"))
    return "the solver SSODE was not built: see compiler_complains";

  const Enumeration enumeration = read_enumeration(parameters);
  if (!enumeration.scan.opened)
    return "the parameter sets were not enumerated (no module_SSODE/WholeParameterBlock): see "
           "the messages above";
  if (!enumeration.scan.all_complete() || !enumeration.whole_grid || enumeration.scan.lines == 0)
    return "the enumeration of the parameter sets stopped early (module_SSODE/"
           "WholeParameterBlock, " +
           std::to_string(enumeration.scan.lines) + " lines): see the messages above";

  // " p1 ... pP \t  y1 ... yN": every parameter, the separator, every node.
  const LineScan results = scan_lines("RESULTS/SteadyState.dat", [&](const std::string& line) {
    return line.find('\t') != std::string::npos && count_fields(line) == parameters + nodes;
  });
  const std::int64_t sets = enumeration.scan.lines;
  if (!results.all_complete() || results.lines != sets)
    return "RESULTS/SteadyState.dat holds " + std::to_string(results.complete) +
           " complete lines for the " + std::to_string(sets) +
           " parameter sets: see the messages above and module_SSODE/results_CPU*";
  return "";
}
