/*
 * Prints a refusal's lines to standard output, flushing each, and exits with its status.
 */
#include "network/refusal.h"

#include <cstdlib>
#include <iostream>

void refuse(const std::vector<std::string>& lines, int exit_value) {
  for (const std::string& line : lines) std::cout << line << std::endl;
  std::exit(exit_value);
}

void refuse(const Refusal& refusal) { refuse(refusal.lines, refusal.status); }
