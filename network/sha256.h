// The SHA-256 digest, fed in pieces: what a run records of the input bytes it read, so that a
// resumed run can tell the same input from an edited one, and the key of the programs it keeps.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class Sha256 {
 public:
  void add(const char* data, std::size_t size);
  void add(const std::string& bytes) { add(bytes.data(), bytes.size()); }
  // The digest of every byte added, as 64 lower-case hexadecimal digits; adds nothing more.
  std::string hex();

 private:
  std::array<std::uint32_t, 8> state_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  unsigned char block_[64] = {};
  std::size_t filled_ = 0;  // bytes of block_ not yet compressed
  std::uint64_t length_ = 0;
};

// The digest of the bytes, as 64 lower-case hexadecimal digits.
std::string sha256_hex(const std::string& bytes);
