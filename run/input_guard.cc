/*
 * Collects the names a run uses in the working directory and refuses an input file that is one of
 * them or lies in a directory to be removed. The collection draws on the loaded network's
 * parameters, so the network must be loaded first. Files are matched by identity and directories
 * by resolved path, both from the current directory.
 */
#include "run/input_guard.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "network/columns.h"
#include "network/exit_status.h"
#include "network/message_text.h"
#include "pca/analysis.h"
#include "run/directory_lock.h"
#include "run/resume.h"
#include "runner/interruption.h"
#include "runner/working_files.h"
#include "sensitivity/sens_run.h"
#include "steadystate/rowcheck_run.h"
#include "steadystate/solver_run.h"
#include "steadystate/states_run.h"

namespace {

// Every numbered name of the directory, whatever the run's CPU count.
const long long kAnyCount = 999999999999999999LL;

// Both numbers are needed, as inode numbers repeat across file systems.
bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The absolute path without links, or empty.
std::string resolved(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) != nullptr ? buffer : "";
}

Refusal refusal_for(const std::string& input_path, const std::string& where) {
  return Refusal{{"---> The input file " + cut_for_message(input_path) + " is " + where +
                      ": nothing written. Give the input another name or place, and run again.",
                  ""},
                 exit_status::kUsage};
}

}  // namespace

RunNames names_a_run_writes_or_removes() {
  RunNames names;
  names.files = {
      "resultmap.txt", "graphviz_network.dot", "graphviz_network.svg", "compiler_complains",
      kLockFile,       kInterruptedMarker,     kCleaningCountFile};
  // Every parameter of the network counts, varied or not. The indexes of an earlier run's marker
  // are added to them, and one that appears twice only repeats its names.
  std::vector<std::size_t> indexes;
  for (std::size_t index = 0; index < parameter_count(); ++index) indexes.push_back(index);
  MarkedRun earlier;
  if (read_marker(&earlier))
    for (std::size_t index : earlier.varied_indexes) indexes.push_back(index);
  for (const std::vector<std::string>& list :
       {steady_state_working_files(kAnyCount), row_check_working_files(kAnyCount),
        states_working_files(kAnyCount), sensitivity_working_files(indexes), pca_working_files(),
        resume_working_files()})
    names.files.insert(names.files.end(), list.begin(), list.end());
  names.directories = {"RESULTS", "module_SSODE", "module_SENS", "module_PCA", "module_REPORT"};
  return names;
}

Refused check_input_is_not_among(const std::string& input_path, const RunNames& names) {
  struct stat input {};
  // A path that stat cannot read passes. The import relies on this when it asks about an output
  // not yet written.
  if (stat(input_path.c_str(), &input) != 0) return {};
  for (const std::string& name : names.files) {
    struct stat named {};
    if (stat(name.c_str(), &named) == 0 && same_file(named, input))
      return refusal_for(input_path, "the working file " + name +
                                         ", which a run writes or removes in this directory");
  }
  const std::string path = resolved(input_path);
  for (const std::string& directory : names.directories) {
    const std::string inside = resolved(directory);
    // The slash keeps RESULTS2/a.inp from matching RESULTS. A directory that does not exist
    // resolves to empty and is skipped, or the prefix "/" would match every absolute path.
    if (!inside.empty() && path.compare(0, inside.size() + 1, inside + "/") == 0)
      return refusal_for(input_path, "inside " + directory + ", which the next run removes");
  }
  return {};
}
