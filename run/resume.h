// What a stopped run finished and what remains of it, for `Pelmarin --resume`.
// A run records in its marker the digest of its input, its CPU count and every
// stage it finished; the solver's results are kept line by line, the other
// stages, pure functions of finished tables, are run again unless finished.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "network/refusal.h"
#include "runner/interruption.h"

// The stages a run records in its marker once they are finished, in their order.
extern const char* const kSteadyStateDone;
extern const char* const kSensitivityDone;
extern const char* const kPCADone;

// The stage a run records once the compile of a generated program (SSODE, SSCHECK, STATES,
// SENS) has ended: "«program»-built". Each program is compiled beside the others and waited for
// before its first use, so a stopped run may have built some of them only.
std::string built_stage(const std::string& program);

// The working files of the resume itself: the copy of the solver's list of unsettled sets
// that the check of the rows rewrites.
std::vector<std::string> resume_working_files();

// What the marker of a run beginning now records: the CPU count, the varied parameters, the
// SHA-256 of the input bytes the tables were read from and the start points of the search for
// every steady state.
MarkedRun run_beginning(const std::string& input_digest, int starts);

// Refused (the status of a changed input) when the input file no longer holds the bytes whose
// digest is `input_digest`: a run would screen what was read and leave results under a file
// that says otherwise. An input that is no regular file (a pipe) is read once: nothing to compare.
Refused check_input_unchanged(const std::string& input_path, const std::string& input_digest);

// The stopped run the directory's marker describes, when it was made from the same input
// bytes (those this run read, of digest `input_digest`) and CPU count as this run; otherwise
// the refusal, which changes nothing.
struct Resumable {
  Refused refused;
  MarkedRun stopped;
};
Resumable check_resumable(const std::string& input_digest);

// What the stopped run left and what remains.
struct ResumePlan {
  MarkedRun stopped;
  bool enumerated = false;                 // every parameter block is whole
  std::int64_t sets = 0;                   // of the screen
  std::int64_t solved = 0;                 // steady states kept
  std::vector<std::string> programs_kept;  // built by the stopped run and still there
  bool keeps(const std::string& program) const;
  std::vector<std::size_t> sensitivities_to_do;  // column indexes whose table is not finished
  // The stopped run had finished the steady states, but RESULTS/SteadyState.dat is no longer
  // whole (the user removed RESULTS): they are solved again, and the later stages done again.
  bool steady_states_lost = false;
};

// Brings the files of the first unfinished stage back to where that stage reads them and removes
// what it and the later stages had begun to write. In the steady-state stage keeps the complete
// lines of every results_CPU«k» (a last line cut short is dropped) and writes the sets still to
// solve of block k into RemainingBlock_CPU«k»; in the sensitivity stage keeps every finished
// table of a varied parameter. A finished stage whose table is gone is begun again, and the
// marker then records the stages before it only.
ResumePlan prepare_resume(const MarkedRun& stopped);

// "---> Resuming: 812,400 of 1,000,000 steady states done; sensitivity and PCA to do".
std::string resume_line(const ResumePlan& plan);

// Removes the remaining blocks and their script once the solver has run on them.
void remove_remaining_blocks();

// Keeps a copy of uncomplete_runs.par as the solver left it, before the check of the rows
// rewrites the list: a check stopped halfway is run again from the solver's list.
void keep_solver_list();
// Removes that copy once the steady-state stage is finished.
void drop_solver_list();

// "812,400": the thousands separated by commas.
std::string with_thousands(std::int64_t n);
