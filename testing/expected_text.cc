/*
 * Reads a file below the source directory set at build time, in binary mode so that no byte is
 * translated.
 */
#include "testing/expected_text.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

std::string expected_text(const std::string& path) {
  const std::string full = std::string(PELMARIN_SOURCE_DIR) + "/" + path;
  std::ifstream in(full, std::ios::binary);
  if (!in) throw std::runtime_error("no expected text " + full);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
