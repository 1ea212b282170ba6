/*
 * Hashes a file through one fixed 64 KiB buffer, whatever its size.
 */
#include "runner/file_digest.h"

#include <fstream>

std::optional<std::string> sha256_of_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Sha256 digest;
  char buffer[1 << 16];
  // The last, short read fails, yet its gcount() bytes must still be added.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
    digest.add(buffer, static_cast<std::size_t>(in.gcount()));
  if (in.bad()) return std::nullopt;
  return digest.hex();
}
