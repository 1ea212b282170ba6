// Every exit status of Pelmarin, in one table. The shell sees a status modulo
// 256: the refusals of parameter values and the answers keep their historical
// numbers beyond 255. The --help text names each of them (run/usage.cc), and
// the README's table explains them.
#pragma once

namespace exit_status {
constexpr int kComplete = 0;         // a complete run, or the starter files written
constexpr int kInvalidDocument = 1;  // --sbml: libSBML finds the model inconsistent
constexpr int kUnreadableFile = 2;   // the input file cannot be opened or read
constexpr int kName = 3;             // a node or parameter name outside the form, or reserved
constexpr int kShape = 4;            // parameter or range count other than the model uses
constexpr int kNegativeCPUs = 5;     // a CPU count below 0 or beyond the int range
constexpr int kSteadyStateIncomplete = 60;  // the steady-state module did not produce everything
constexpr int kSensitivityIncomplete = 61;  // the sensitivity module did not produce everything
constexpr int kPCAIncomplete = 62;          // the PCA module did not produce everything
constexpr int kUsage = 64;                  // bad command-line usage
constexpr int kImportRefused = 65;          // --import: the file is no network it can read
constexpr int kNoConditionRow = 66;         // --sbml: no steady-state table, or no such row in it
constexpr int kMissingProgram = 69;   // a program the modules need cannot run, or no writing here
constexpr int kNotWritten = 69;       // --sbml: the file cannot be written (the same kind of fault)
constexpr int kScreenTooLarge = 70;   // too little disk space, or more sets than the counters hold
constexpr int kNothingToResume = 71;  // --resume: no interrupted run in the working directory
constexpr int kRunComplete = 72;      // --resume: the directory holds a run that ran to its end
constexpr int kInputChanged = 73;     // the input file changed since it was read, or since the
                                      // run that --resume goes on with stopped
constexpr int kOtherCPUCount = 74;    // --resume: the stopped run had another CPU count
constexpr int kDirectoryInUse = 75;   // another run uses the working directory
constexpr int kOtherDesign = 76;      // --resume: the stopped run screened another design
constexpr int kLockUnavailable = 77;  // the lock of the working directory cannot be opened or taken
constexpr int kFileExists = 79;       // --import, --export-topology: the file to write is there
constexpr int kDecimals = 122;        // values the table's nine decimals cannot carry
constexpr int kFormat = 123;          // spacing and structure of the input file
constexpr int kInterruptedBySIGHUP = 128 + 1;  // 128 + the signal number
constexpr int kInterruptedBySIGINT = 128 + 2;
constexpr int kInterruptedBySIGTERM = 128 + 15;
constexpr int kAnswerR = 298343;          // the answer R (103)
constexpr int kNoValidAnswer = 982831;    // no valid answer (47)
constexpr int kNodeZero = 83742864;       // a node parameter number of 0 (144)
constexpr int kLinkZero = 3878264;        // a link parameter number of 0 (120)
constexpr int kOrder = 862353677;         // start greater than stop (13)
constexpr int kStep = 9862644;            // step not greater than 1 (244)
constexpr int kSign = 8474873;            // start, step or stop not greater than 0 (249)
constexpr int kRepeatedName = 887772143;  // a name given twice (239)

// The status as the shell sees it.
constexpr int seen_by_shell(int status) { return status & 255; }

struct Entry {
  const char* name;  // its placeholder in the --help text
  int status;
};

// All of them, each once: the --help text must name every one. When several
// modules are incomplete, a run ends with the status of the first.
inline constexpr Entry kAll[] = {
    {"complete", kComplete},
    {"invalid_document", kInvalidDocument},
    {"unreadable_file", kUnreadableFile},
    {"name", kName},
    {"shape", kShape},
    {"negative_cpus", kNegativeCPUs},
    {"steady_state_incomplete", kSteadyStateIncomplete},
    {"sensitivity_incomplete", kSensitivityIncomplete},
    {"pca_incomplete", kPCAIncomplete},
    {"usage", kUsage},
    {"import_refused", kImportRefused},
    {"no_condition_row", kNoConditionRow},
    {"missing_program", kMissingProgram},
    {"not_written", kNotWritten},
    {"screen_too_large", kScreenTooLarge},
    {"nothing_to_resume", kNothingToResume},
    {"run_complete", kRunComplete},
    {"input_changed", kInputChanged},
    {"other_cpu_count", kOtherCPUCount},
    {"directory_in_use", kDirectoryInUse},
    {"other_design", kOtherDesign},
    {"lock_unavailable", kLockUnavailable},
    {"file_exists", kFileExists},
    {"decimals", kDecimals},
    {"format", kFormat},
    {"sighup", kInterruptedBySIGHUP},
    {"sigint", kInterruptedBySIGINT},
    {"sigterm", kInterruptedBySIGTERM},
    {"answer_r", kAnswerR},
    {"no_valid_answer", kNoValidAnswer},
    {"node_zero", kNodeZero},
    {"link_zero", kLinkZero},
    {"order", kOrder},
    {"step", kStep},
    {"sign", kSign},
    {"repeated_name", kRepeatedName},
};
}  // namespace exit_status
