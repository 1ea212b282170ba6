// The one body of the import's fuzz targets: any text through one reader and, when the
// reader takes it, through the names, the writer and back through the input reader and the
// checks. Nothing may crash or read out of bounds; a refusal is an ordinary outcome, but an
// accepted network must give an input file that reads back to the same network and passes
// the checks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "import/network_file.h"

int fuzz_import(const std::uint8_t* data, std::size_t size, NetworkFormat format);
