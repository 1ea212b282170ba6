// Ending the run on refused input: the message on standard output, then the
// exit value of the kind of error.
#pragma once

#include <string>
#include <vector>

// Exit values of the refusals made before anything is written. The shell
// sees each modulo 256 (the check values keep their historical numbers).
namespace refusal_exit {
constexpr int kUnreadableFile = 2;        // the input file cannot be opened or read
constexpr int kFormat = 123;              // spacing and structure of the input file
constexpr int kName = 3;                  // a node or parameter name outside the form, or reserved
constexpr int kShape = 4;                 // parameter or range count other than the model uses
constexpr int kNegativeCPUs = 5;          // a CPU count below 0 or beyond the int range
constexpr int kNodeZero = 83742864;       // a node parameter number of 0
constexpr int kLinkZero = 3878264;        // a link parameter number of 0
constexpr int kOrder = 862353677;         // start greater than stop
constexpr int kStep = 9862644;            // step not greater than 1
constexpr int kSign = 8474873;            // start, step or stop not greater than 0
constexpr int kRepeatedName = 887772143;  // a parameter name given twice
constexpr int kDecimals = 122;            // values the table's nine decimals cannot carry
}  // namespace refusal_exit

// Prints every line followed by a line end, flushed, and ends the process.
[[noreturn]] void refuse(const std::vector<std::string>& lines, int exit_value);
