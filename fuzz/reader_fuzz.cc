// Fuzz target: any input file through the reader and the checks and, when
// it is accepted, through every generator that reads the tables. Nothing may
// crash, hang or read out of bounds; a refusal is an ordinary outcome.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "diagram/graphviz.h"
#include "fuzz/scratch_directory.h"
#include "network/checks.h"
#include "network/reader.h"
#include "network/tables.h"
#include "pca/analysis.h"
#include "pca/extract.h"
#include "resultmap/resultmap.h"
#include "sbml/sbml_export.h"
#include "sensitivity/sens_run.h"
#include "steadystate/param_blocks.h"
#include "steadystate/solver_source.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The steps write their files into the working directory: give them one of
  // their own, and keep the listings off the terminal.
  enter_scratch_directory("pelmarin-fuzz-");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream input("fuzz.inp", std::ios::binary | std::ios::trunc);
    input.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  reset_network_tables();
  // The steps a run takes, with the refusals as values instead of the exit.
  if (load_network("fuzz.inp")) return 0;
  print_network_listing(std::cout);
  if (check_input()) return 0;
  calculate_complexity();
  write_resultmap();
  write_graphviz_file();
  write_runfile_SSODE();
  (void)ssode_source();
  write_SENS_parallel_runfile();
  (void)extract_PCA_data_ss_text();
  (void)extract_PCA_data_sens_text();
  (void)runfile_PCA_text("steady-state", 0);
  // Every network that a run accepts and whose names can be ids gives a
  // model libSBML finds consistent.
  if (sbml_name_clash().empty()) {
    const std::unique_ptr<SBMLDocument> document = sbml_document(start_values(), "fuzz.inp");
    if (!sbml_errors(*document).empty()) std::abort();
  }
  return 0;
}
