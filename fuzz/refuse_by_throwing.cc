// Replaces the program's refuse() in the fuzz target. The linker takes it
// instead of the network library's, which then stays unused.
#include <string>
#include <vector>

#include "fuzz/refused.h"
#include "network/refusal.h"

void refuse(const std::vector<std::string>& lines, int exit_value) {
  (void)lines;
  throw Refused{exit_value};
}
