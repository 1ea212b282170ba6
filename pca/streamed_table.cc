/*
 * Decides whether a result table is streamed to R or read whole, and builds the shell command that
 * does the streaming. The decision needs both a table over the line limit and a program to run, so
 * pca_streams asks most_rows_read_whole and pca_rows_program. The limit comes from a test's
 * setting first, then the environment, then the default.
 */
#include "pca/streamed_table.h"

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "network/columns.h"
#include "network/tables.h"

namespace {

// The count a test set, or 0 when none did.
std::size_t most_rows_set = 0;
// Kept apart from the count because 0 is itself a limit a test may set: any table with a line end
// then streams.
bool set_by_test = false;

std::string parent_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// A single quote inside the word closes the quoting, adds an escaped quote and reopens it: it's
// becomes 'it'\''s'.
std::string quoted(const std::string& word) {
  std::string text = "'";
  for (char c : word) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return text + "'";
}

}  // namespace

std::size_t most_rows_read_whole() {
  if (set_by_test) return most_rows_set;
  // A count of lines, digits only; anything else leaves the default.
  const char* chosen = std::getenv("PELMARIN_PCA_WHOLE_ROWS");
  // Eighteen digits stay below 10^18, so the conversion below cannot overflow 64 bits.
  if (chosen == nullptr || *chosen == '\0' || std::strlen(chosen) > 18) return kMostRowsReadWhole;
  for (const char* c = chosen; *c != '\0'; ++c)
    if (*c < '0' || *c > '9') return kMostRowsReadWhole;
  return static_cast<std::size_t>(std::strtoull(chosen, nullptr, 10));
}

void set_most_rows_read_whole(std::size_t rows) {
  most_rows_set = rows;
  set_by_test = true;
}

std::string pca_rows_program() {
  char executable[PATH_MAX];
  // readlink writes no terminating null, so one byte is held back for it.
  const ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
  if (length <= 0) return "";
  executable[length] = '\0';
  const std::string bin = parent_of(executable);
  for (const std::string& program :
       {bin + "/pelmarin_pca_rows", parent_of(bin) + "/lib/pelmarin/pelmarin_pca_rows"})
    if (access(program.c_str(), X_OK) == 0) return program;
  return "";
}

bool pca_streams(const std::string& result_table) {
  const std::size_t most_rows = most_rows_read_whole();
  std::ifstream table(result_table, std::ios::binary);
  std::vector<char> buffer(1 << 20);
  std::size_t lines = 0;
  // Stops at the first block that takes the count past the limit. A table that cannot be opened
  // counts 0 lines and so does not stream.
  while (table && lines <= most_rows) {
    table.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto n = static_cast<std::size_t>(table.gcount());
    lines += static_cast<std::size_t>(std::count(buffer.data(), buffer.data() + n, '\n'));
  }
  return lines > most_rows && !pca_rows_program().empty();
}

std::string pca_rows_command(PCARows kind, const std::string& result_table, unsigned threads) {
  const bool steady = kind == PCARows::kSteadyState;
  // Steady states are fields P+1 ... P+N of a steady-state line; sensitivities fields
  // N+2 ... 2N+1 of a sensitivity line, after the N labels and the largest value.
  const std::size_t first = steady ? parameter_count() + 1 : NODE_NAME.size() + 2;
  return quoted(pca_rows_program()) + (steady ? " steady-state " : " sensitivity ") +
         quoted(result_table) + " " + std::to_string(first) + " " +
         std::to_string(NODE_NAME.size()) + " " + std::to_string(std::max(1u, threads));
}
