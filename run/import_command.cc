/*
 * Turns another tool's network file into an input file, and an input file into a pair of topology
 * files. The import builds the whole text in memory and tries the output name against the names a
 * run would use before it writes; then it loads the written file and puts it through the checks of
 * a run. The export goes the other way, from the loaded tables to the two files. Both depend on
 * the global tables that load_network fills, so a trial load has to be cleared before the real
 * one. The helpers that report an error end the process, so the code after them can rely on
 * success.
 */
#include "run/import_command.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <iostream>

#include "import/default_ranges.h"
#include "import/identifiers.h"
#include "import/input_writer.h"
#include "import/network_file.h"
#include "import/new_file.h"
#include "import/topology_writer.h"
#include "network/checks.h"
#include "network/exit_status.h"
#include "network/message_text.h"
#include "network/reader.h"
#include "network/refusal.h"
#include "network/tables.h"
#include "run/input_guard.h"
#include "sbml/sbml_export.h"
#include "steadystate/circuits.h"
#include "steadystate/param_blocks.h"

namespace {

const char kImportUsage[] = "Usage: Pelmarin --import FILE [-o OUT.inp] [--force] [--dual both]";
const char kExportUsage[] = "Usage: Pelmarin --export-topology INPUT_FILE [--force]";

// Does not return, so the parsing loops need no error path of their own. `form` is the usage line
// of the command being parsed.
[[noreturn]] void usage(const std::string& error, const char* form) {
  std::cerr << "Pelmarin: " << error << "\n"
            << form << " (Pelmarin --help tells more)" << std::endl;
  std::exit(exit_status::kUsage);
}

// "nets/a.sif" gives "a.sif"; a path without a slash comes back whole, and one that ends in a
// slash gives an empty name.
std::string base_name(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Compares device and inode, so another spelling of the path, a symbolic link or a hard link
// counts as the same file. If either path cannot be read by stat the answer is false: an output
// that does not exist yet matches nothing.
bool same_file(const std::string& a, const std::string& b) {
  struct stat first, second;
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// `how` is the advice that ends the message; it differs because an import can be given another
// name with -o, while the names of an export follow from its input.
[[noreturn]] void exists(const std::string& path, const std::string& how) {
  refuse({"---> " + cut_for_message(path) + " exists already: nothing written. " + how, ""},
         exit_status::kFileExists);
}

[[noreturn]] void not_written(const std::string& fault) {
  refuse({"", "Error ! " + fault + ": nothing written.", ""}, exit_status::kNotWritten);
}

// Reads and checks the input file as a run does, ending the process on a refusal.
void read_and_check(const std::string& input) {
  // The order is fixed: the two checks take no argument and judge the tables that load_network has
  // just filled.
  if (Refused refused = load_network(input)) refuse(*refused);
  if (Refused refused = check_input()) refuse(*refused);
  if (Refused refused = check_enumeration_command_line()) refuse(*refused);
}

// The absolute path without links, or empty when realpath fails, as it does for a path that does
// not exist. Test for empty before using the result as a prefix.
std::string resolved(const std::string& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.c_str(), buffer) != nullptr ? buffer : "";
}

// Why the input file must not be written under `output`: a run writes or removes a file of
// that name (or a file there by another link) in the working directory, or the directory
// it is in. Which names those are depends on the network's parameters: the text tells them.
Refused output_is_a_working_file(const std::string& output, const std::string& text) {
  // The text goes through a scratch file because load_network takes a path. A TMPDIR that is set
  // but empty counts as not set.
  const char* tmp = std::getenv("TMPDIR");
  std::string scratch =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/pelmarin-import-XXXXXX";
  // mkstemp puts the real name in place of the X's inside `scratch` itself, and the load and the
  // unlink below use that name.
  const int fd = ::mkstemp(scratch.data());
  if (fd < 0) return std::nullopt;  // the check after the writing says it then
  // A short write counts as a failure: a truncated text could load as a network with other
  // parameters and so give other names.
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  // load_network returns a refusal when it fails, hence the negation. The scratch file is removed
  // whatever the outcome.
  const bool loaded = written && !load_network(scratch);
  ::unlink(scratch.c_str());
  // A text that does not load is let through here, since the import loads the written file again
  // and reports the refusal under its real name. The tables are cleared on this way out too.
  if (!loaded) {
    reset_network_tables();
    return std::nullopt;
  }
  // The names have to be gathered before the reset, because they are derived from the parameters
  // of the loaded network.
  const RunNames names = names_a_run_writes_or_removes();
  reset_network_tables();
  // This finds an output that exists already and is a working file under another link. An output
  // that does not exist passes it, so the comparisons below go by name and directory instead.
  if (Refused refused = check_input_is_not_among(output, names)) return refused;
  const std::size_t slash = output.find_last_of('/');
  // The directory is resolved, not the output, which may not exist yet: "a.inp" gives ".",
  // "/a.inp" gives "/" and "d/a.inp" gives "d".
  const std::string directory = resolved(slash == std::string::npos ? "."
                                         : slash == 0               ? "/"
                                                                    : output.substr(0, slash));
  const std::string name = base_name(output);
  const auto refusal = [&](const std::string& what) {
    return Refusal{{"---> The input file " + cut_for_message(output) + " would be " + what +
                        ": nothing written. Give it another name with -o OUT.inp.",
                    ""},
                   exit_status::kUsage};
  };
  // The listed names are relative to the working directory, so an equal name in another directory
  // does no harm: "resultmap.txt" is refused here, "../resultmap.txt" is not.
  if (directory == resolved("."))
    for (const std::string& file : names.files)
      if (file == name)
        return refusal("the working file " + file +
                       ", which a run writes or removes in this directory");
  for (const std::string& removed : names.directories) {
    const std::string inside = resolved(removed);
    // Equality is tested apart because the prefix ends in a slash: an output directly in RESULTS
    // is found by the first test, one in RESULTS/old by the second, and a neighbour RESULTS2 by
    // neither.
    if (!inside.empty() &&
        (directory == inside || directory.compare(0, inside.size() + 1, inside + "/") == 0))
      return refusal("inside " + removed + ", which the next run removes");
  }
  return std::nullopt;
}

}  // namespace

// Only the last extension goes: "d/net.v2.sif" gives "net.v2.inp". A dot in first place is part of
// the name, so ".net" gives ".net.inp".
std::string imported_input_name(const std::string& file) {
  std::string name = base_name(file);
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name + ".inp";
}

int import_command(const std::vector<std::string>& arguments, std::optional<int> cpus) {
  std::string file, output;
  bool force = false;
  DualSign dual = DualSign::kRefuse;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    if (word == "--force") {
      force = true;
    } else if (word == "-o" || word == "--dual") {
      // The word after the option is taken as its value whatever it looks like, and the step of
      // `i` keeps the loop from reading it again.
      if (i + 1 == arguments.size()) usage(word + " needs a value", kImportUsage);
      const std::string& value = arguments[++i];
      if (word == "-o") {
        // An empty value is refused because an empty `output` means, here and after the loop, that
        // no -o was given.
        if (!output.empty() || value.empty()) usage("-o names one output file", kImportUsage);
        output = value;
      } else if (value != "both") {
        usage(
            "--dual takes only \"both\" (an input of sign dual or unknown becomes an "
            "activation and an inhibition), not " +
                cut_for_message(value),
            kImportUsage);
      } else {
        dual = DualSign::kBoth;
      }
    } else if (file.empty() && !word.empty()) {
      file = word;
    } else {
      usage("--import takes one file, not also " + cut_for_message(word), kImportUsage);
    }
  }
  if (file.empty()) usage("--import needs the file to import", kImportUsage);
  if (output.empty()) output = imported_input_name(file);

  const ImportRead read = read_network_file(file, cut_for_message(file), dual);
  if (read.refused) refuse(*read.refused);
  // Has to come before the write, as --force would let the output replace its own source.
  // Importing "net.inp" from the working directory without -o leads here, since the default output
  // is "net.inp" too.
  if (same_file(file, output))
    usage("the input file " + cut_for_message(output) + " would replace the imported file",
          kImportUsage);
  const ImportedNetwork& network = read.network;
  // One name for each node, in the order of network.nodes; the count of renamed nodes below
  // compares the two by index.
  const std::vector<std::string> names = pelmarin_names(network);
  // Without --cpus the file is given 1 CPU.
  const std::string text = imported_input_text(network, names, {file, output, cpus.value_or(1)});
  if (Refused refused = output_is_a_working_file(output, text)) refuse(*refused);
  const NewFileResult written = write_new_file(output, text, force);
  if (written.outcome == NewFile::kExists)
    exists(output, "Give another name with -o OUT.inp, or --force to replace it.");
  if (written.outcome == NewFile::kNotWritten) not_written(written.fault);
  // A numbered working file (ParameterBlock_CPU7) is known by its name only once it is
  // there: the file just written is taken back.
  if (Refused refused = load_network(output)) refuse(*refused);
  // Asked a second time, now with the file on disk and its tables loaded. The unlink has to
  // precede refuse, which ends the process.
  if (Refused refused = check_input_is_not_among(output, names_a_run_writes_or_removes())) {
    ::unlink(output.c_str());
    refuse(*refused);
  }

  std::size_t renamed = 0;
  // Each comparison adds 0 or 1.
  for (std::size_t i = 0; i < names.size(); ++i) renamed += names[i] != network.nodes[i];
  const GridSize grid = default_grid_size(network);
  std::cout << "---> " << cut_for_message(output) << " written from " << cut_for_message(file)
            << " (" << network.format << "): " << counted(names.size(), "node") << ", "
            << counted(network.links.size(), "link") << ", " << grid.text
            << " conditions in the grid of the default ranges" << std::endl;
  if (renamed > 0)
    std::cout << "---> " << renamed << (renamed == 1 ? " name" : " names")
              << " changed to fit Pelmarin's names: the file's first comments say which"
              << std::endl;
  // Ten notes at most are printed: of 13, the first ten appear and the line after them says 3
  // more.
  for (std::size_t i = 0; i < network.notes.size() && i < 10; ++i)
    std::cout << "---> " << network.notes[i] << std::endl;
  if (network.notes.size() > 10)
    std::cout << "---> and " << network.notes.size() - 10 << " more lines that repeat a link"
              << std::endl;
  // Compared as logarithms because the count itself may not fit a double: 10 values for each of
  // 400 parameters make 1e400 conditions, whose logarithm is just 400.
  if (grid.log10 > std::log10(kLargestSuggestedGrid))
    std::cout << "---> Too many conditions for a whole grid: screen a sample (--sample N), or "
                 "keep more parameters constant"
              << std::endl;

  // What a run would refuse, the import says now, and ends with its status.
  if (Refused refused = check_input()) refuse(*refused);
  // A refusal here or on the line before leaves the written file in place, unlike the check of its
  // name above, which takes it back.
  if (Refused refused = check_enumeration_command_line()) refuse(*refused);
  std::cout << circuits_line(find_circuits()) << std::endl;
  std::cout << "---> The input check passes: Pelmarin " << cut_for_message(output) << " screens it"
            << std::endl
            << std::endl;
  return exit_status::kComplete;
}

// Conflicts over both output names are looked for before either file is written, so one found at
// that stage leaves the directory as it was.
int export_topology_command(const std::vector<std::string>& arguments) {
  std::string input;
  bool force = false;
  for (const std::string& word : arguments) {
    if (word == "--force")
      force = true;
    else if (input.empty() && !word.empty())
      input = word;
    else
      usage("--export-topology takes one input file, not also " + cut_for_message(word),
            kExportUsage);
  }
  if (input.empty()) usage("--export-topology needs the input file", kExportUsage);
  read_and_check(input);

  const std::string stem = without_inp(base_name(input));
  const std::string topology = stem + ".topo", sif = stem + ".sif";
  struct stat there;
  // lstat does not follow links, so a symbolic link whose target is gone still counts as an
  // existing file.
  for (const std::string& path : {topology, sif})
    if (!force && ::lstat(path.c_str(), &there) == 0)
      exists(path, "Remove it, or give --force to replace " + topology + " and " + sif + ".");
  // Matters with --force: without it, an output that is the input under another link exists and
  // was refused just above.
  for (const std::string& path : {topology, sif})
    if (same_file(path, input))
      usage("the written " + path + " would replace the input file", kExportUsage);
  // Both texts are built before the loop starts, so nothing has been written while they are made.
  for (const auto& [path, text] :
       {std::make_pair(topology, topology_text()), std::make_pair(sif, sif_text())}) {
    const NewFileResult written = write_new_file(path, text, force);
    // The name was free when lstat looked, but a file may have appeared since.
    if (written.outcome == NewFile::kExists)
      exists(path, "Remove it, or give --force to replace " + topology + " and " + sif + ".");
    if (written.outcome == NewFile::kNotWritten) {
      // The .topo is written first, so a .sif that cannot be written takes it back; this has to
      // happen before not_written ends the process.
      if (path == sif) ::unlink(topology.c_str());
      not_written(written.fault);
    }
  }
  std::cout << "---> " << cut_for_message(topology) << " (topology file: Source Target Type) and "
            << cut_for_message(sif) << " (SIF) written: " << counted(NODE_NAME.size(), "node")
            << ", " << counted(LINK_ENDS.size(), "link") << "; the ranges stay in "
            << cut_for_message(input) << std::endl;
  for (const std::string& node : nodes_without_links())
    std::cout << "---> The node " << cut_for_message(node)
              << " has no link: " << cut_for_message(topology) << " cannot hold it, "
              << cut_for_message(sif) << " lists it alone" << std::endl;
  std::cout << std::endl;
  return exit_status::kComplete;
}
