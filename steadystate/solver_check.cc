#include "steadystate/solver_check.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "design/design.h"
#include "network/columns.h"
#include "network/tables.h"
#include "runner/line_scan.h"
#include "steadystate/param_blocks.h"

std::int64_t screened_sets() { return static_cast<std::int64_t>(design_conditions()); }

// " p1 ... pP \t  y1 ... yN": every parameter, the separator, every node.
bool complete_result_line(std::string_view line) {
  // With 15 parameters and 3 nodes a line needs 18 fields; the TAB is looked for apart because it
  // adds no field.
  return line.find('\t') != std::string::npos &&
         count_fields(line) == parameter_count() + NODE_NAME.size();
}

namespace {

// The enumeration's blocks in module_SSODE, block 1 first, read as one file: opened when block
// 1 is there (with fewer sets than CPUs the last blocks are never written).
LineScan enumerated_sets(std::size_t parameters) {
  LineScan all;
  for (int k = 1; k <= number_of_CPUs; ++k) {
    const LineScan block =
        scan_lines("module_SSODE/ParameterBlock_CPU" + std::to_string(k),
                   [&](std::string_view line) { return count_fields(line) == parameters; });
    // Blocks behind a gap are not counted, so the sum then falls short of the sets.
    if (!block.opened) break;
    all.opened = true;
    all.lines += block.lines;
    all.complete += block.complete;
  }
  return all;
}

// Nothing when RESULTS/SteadyState.dat holds a complete line for each of the `sets`.
std::string table_shortfall(std::int64_t sets) {
  const LineScan results = scan_lines("RESULTS/SteadyState.dat", complete_result_line);
  if (!results.all_complete() || results.lines != sets)
    return "RESULTS/SteadyState.dat holds " + std::to_string(results.complete) +
           " complete lines for the " + std::to_string(sets) +
           " parameter sets: see the messages above and module_SSODE/results_CPU*";
  return "";
}

}  // namespace

std::string steady_state_shortfall() {
  const std::size_t parameters = parameter_count();
  if (!is_executable_file("module_SSODE/SSODE"))
    return "the solver SSODE was not built: see compiler_complains";

  const std::int64_t sets = screened_sets();
  // Streamed blocks are never files (a resumed run's are): the table's rows are counted alone.
  const LineScan enumeration = enumerated_sets(parameters);
  if (blocks_streamed() && !enumeration.opened) return table_shortfall(sets);
  if (!enumeration.opened)
    return "the parameter sets were not enumerated (no module_SSODE/ParameterBlock_CPU1): see "
           "the messages above";
  if (!enumeration.all_complete() || enumeration.lines != sets)
    return "the enumeration of the parameter sets stopped early (module_SSODE/"
           "ParameterBlock_CPU* hold " +
           std::to_string(enumeration.complete) + " complete lines for the " +
           std::to_string(sets) + " sets): see the messages above";

  return table_shortfall(sets);
}
