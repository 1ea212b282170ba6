// Fuzz target: any text as a SIF file through the import (fuzz/import_fuzz.h).

#include <cstddef>
#include <cstdint>

#include "fuzz/import_fuzz.h"
#include "fuzz/scratch_directory.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enter_scratch_directory("pelmarin-fuzz-sif-");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_import(data, size, NetworkFormat::kSif);
}
