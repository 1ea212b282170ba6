#include "run/preflight.h"

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "design/design.h"
#include "network/columns.h"
#include "network/exit_status.h"
#include "network/format.h"
#include "network/message_text.h"
#include "network/tables.h"
#include "run/screen_size.h"
#include "runner/shell.h"

namespace {

// The smallest program that needs what the generated solver needs: GSL's headers, its
// libraries at link time and at run time.
const char* const kGslProbe =
    "#include <gsl/gsl_odeiv2.h>\n"
    "int main() {\n"
    "  gsl_odeiv2_step* s = gsl_odeiv2_step_alloc(gsl_odeiv2_step_rk4, 1);\n"
    "  gsl_odeiv2_step_free(s);\n"
    "  return s == nullptr;\n"
    "}\n";

struct ProgramProbe {
  const char* command;  // succeeds when the program can run; output discarded
  const char* missing;  // what the user is told otherwise
};

// The solver's compile line with the probe's names.
std::string gsl_probe_command(const std::string& dir) {
  std::string compile = str_compile_GSL;
  for (std::size_t at = compile.find("SSODE"); at != std::string::npos;
       at = compile.find("SSODE", at))
    compile.replace(at, 5, "probe");
  return "cd " + shell_quoted(dir) + " && " + compile + " && ./probe";
}

// PELMARIN_LAUNCH=mpirun keeps every launch with mpirun, also on one machine.
bool mpirun_asked_for() {
  const char* launch = std::getenv("PELMARIN_LAUNCH");
  return launch != nullptr && std::string(launch) == "mpirun";
}

// A probe started at once: output discarded, no input.
class StartedProbe {
 public:
  explicit StartedProbe(const std::string& command)
      : pid_(start_command("( " + command + " ) >/dev/null 2>&1 </dev/null")) {}
  // Whether the command succeeded; waits for it the first time.
  bool succeeded() {
    if (!status_) status_ = finish_command(pid_);
    return *status_ == 0;
  }

 private:
  int pid_;
  std::optional<int> status_;
};

// TMPDIR when it is set, else empty.
std::string tmpdir_value() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr ? tmp : "";
}

// Whether TMPDIR, when it is set, names a directory this user may write in.
bool tmpdir_usable() {
  const std::string tmp = tmpdir_value();
  struct stat info {};
  return tmp.empty() || (stat(tmp.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
                         access(tmp.c_str(), W_OK | X_OK) == 0);
}

// The probe is built where the compiler builds, in TMPDIR, or in /tmp as the compiler does
// when TMPDIR is no use (which is then said of TMPDIR, not of the compiler). Its directory is
// removed once it has run.
class GslProbe {
 public:
  GslProbe() {
    const std::string tmp = tmpdir_usable() && !tmpdir_value().empty() ? tmpdir_value() : "/tmp";
    dir_ = tmp + "/pelmarin_probe_XXXXXX";
    if (mkdtemp(dir_.data()) == nullptr) {
      dir_.clear();
      probe_.emplace(gsl_probe_command("/nonexistent"));
      return;
    }
    std::ofstream(dir_ + "/probe.cc") << kGslProbe;
    probe_.emplace(gsl_probe_command(dir_));
  }
  bool builds() {
    const bool built = probe_->succeeded();
    remove_directory();
    return built;
  }

 private:
  void remove_directory() {
    if (!dir_.empty()) run_command("rm -rf " + shell_quoted(dir_));
    dir_.clear();
  }

  std::string dir_;
  std::optional<StartedProbe> probe_;
};

const ProgramProbe kProbes[] = {
    {"mpirun --version", "mpirun cannot run (Debian package openmpi-bin)"},
    {"awk 'BEGIN { exit 0 }'", "awk cannot run (Debian package gawk)"},
    {"echo 1 | LC_ALL=C sort -k1,1g", "sort cannot run (Debian package coreutils)"},
    {"R --version", "R cannot run (Debian package r-base-core)"},
};

// Every probe runs at the same time: they are independent, and each waits mostly on a program
// starting (the compiler, mpirun's daemon).
struct StartedChecks {
  StartedChecks() {
    for (const ProgramProbe& probe : kProbes) started.emplace_back(probe.command);
    // mpirun starts a process here: without a loopback interface, for example, it runs but
    // launches nothing. It keeps its session in TMPDIR: with TMPDIR at fault, that is said
    // alone.
    if (tmpdir_usable()) {
      prepare_launch_environment();
      launch.emplace("mpirun -np 1 true");
      // Waited for at the first launch, which comes after the enumeration.
      if (!mpirun_asked_for()) probe_launch_map(std::max(number_of_CPUs, 1));
    }
  }
  GslProbe gsl;
  std::vector<StartedProbe> started;
  std::optional<StartedProbe> launch;
};

// The checks start_program_checks started, until they are judged or dropped.
StartedChecks* pending = nullptr;

// The bytes that removing the entry frees: every file below it (a hard-linked file frees
// nothing).
double bytes_freed_by_removing(const char* path) {
  static double total;
  total = 0;
  nftw(
      path,
      [](const char*, const struct stat* info, int, FTW*) {
        if (!S_ISREG(info->st_mode) || info->st_nlink == 1)
          total += static_cast<double>(info->st_blocks) * 512;
        return 0;
      },
      16, FTW_PHYS);
  return total;
}

// What the initial cleaning of this run removes before the screen writes anything: the
// results and module directories of the run before, when a `module_` entry is there.
double bytes_the_rerun_frees() {
  bool earlier_run = false;
  if (DIR* dir = opendir(".")) {
    while (const dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.' && std::strstr(entry->d_name, "module_") != nullptr)
        earlier_run = true;
    closedir(dir);
  }
  if (!earlier_run) return 0;
  double bytes = 0;
  for (const char* path : {"RESULTS", "module_SSODE", "module_SENS", "module_PCA"})
    bytes += bytes_freed_by_removing(path);
  return bytes;
}

// What to do instead: a sampled screen samples already, and its grid would be larger still.
const char* fewer_sets() {
  return SCREEN_DESIGN.sampled
             ? "Sample fewer points (a smaller N of --sample N), or fewer factors (one number for "
               "a constant)."
             : "Screen fewer levels (a larger step or a narrower range, one number for a "
               "constant), or a sample of the conditions with --sample N.";
}

std::string megabytes(double bytes) { return format_double(std::round(bytes / 1e5) / 10) + " MB"; }

}  // namespace

void start_program_checks() {
  if (pending == nullptr) pending = new StartedChecks;
}

// Waited for, not stopped: an mpirun stopped early leaves its session directory in TMPDIR.
void drop_program_checks() {
  if (pending != nullptr) check_programs_and_directory();
  launches_here();
}

Refused check_programs_and_directory() {
  start_program_checks();
  const std::unique_ptr<StartedChecks> judged(pending);
  pending = nullptr;
  StartedChecks& checks = *judged;
  std::vector<StartedProbe>& started = checks.started;
  std::optional<StartedProbe>& launch = checks.launch;
  std::vector<std::string> missing;
  // sort keeps the parts of a large table there, and fails without it.
  if (!tmpdir_usable())
    missing.push_back("TMPDIR (" + cut_for_message(tmpdir_value()) +
                      ") is not a writable directory: set it to one, or unset it");
  if (!checks.gsl.builds())
    missing.push_back(
        "g++ cannot build and run a program with GSL (Debian packages g++ and libgsl-dev)");
  for (std::size_t i = 0; i < started.size(); ++i)
    if (!started[i].succeeded()) missing.push_back(kProbes[i].missing);
  // started[0] is mpirun --version; every probe is waited for.
  const bool launches = launch && launch->succeeded();
  if (launch && started[0].succeeded() && !launches)
    missing.push_back(
        "mpirun cannot start a process here: `mpirun -np 1 true` fails (run it to see why; "
        "for example the machine has no loopback interface)");
  // access() also answers for a file system mounted read-only.
  if (access(".", W_OK | X_OK) != 0)
    missing.push_back("the working directory is not writable for this user");
  if (missing.empty()) return {};
  Refusal refusal{{"---> The screen cannot run here:"}, exit_status::kMissingProgram};
  for (const std::string& line : missing) refusal.lines.push_back("  " + line);
  refusal.lines.push_back("Nothing was started.");
  refusal.lines.push_back("");
  return refusal;
}

Refused check_screen_fits() {
  const ScreenSize size = estimate_screen_size();
  const std::size_t parameters = parameter_count();
  const double most = most_countable_sets(number_of_CPUs, parameters);
  if (!(size.sets <= most))
    return Refusal{{"---> The screen cannot be enumerated: its " + format_double(size.sets) +
                        " parameter sets are more than the " +
                        std::to_string(static_cast<long long>(std::floor(most))) +
                        " that the programs count with " + std::to_string(number_of_CPUs) +
                        " CPU cores and " + std::to_string(parameters) + " parameters.",
                    fewer_sets(), "Nothing was started.", ""},
                   exit_status::kScreenTooLarge};
  struct statvfs fs {};
  if (statvfs(".", &fs) != 0) return {};
  const double freed = bytes_the_rerun_frees();
  const double free_bytes =
      static_cast<double>(fs.f_bavail) * static_cast<double>(fs.f_frsize) + freed;
  if (size.bytes <= free_bytes) return {};
  const std::string counted =
      freed > 0 ? " (with the " + megabytes(freed) + " of the run before, which it removes first)"
                : "";
  return Refusal{{"---> Not enough disk space: the screen writes about " + megabytes(size.bytes) +
                      ", the file system of the working directory has " + megabytes(free_bytes) +
                      " free" + counted + ".",
                  fewer_sets(), "Nothing was started.", ""},
                 exit_status::kScreenTooLarge};
}

std::string disk_line(double bytes) {
  struct statvfs fs {};
  if (statvfs(".", &fs) != 0) return "";
  const double free_bytes =
      static_cast<double>(fs.f_bavail) * static_cast<double>(fs.f_frsize) + bytes_the_rerun_frees();
  const auto amount = [](double b) {
    return b < 1e10 ? megabytes(b) : format_double(std::round(b / 1e8) / 10) + " GB";
  };
  return "Disk space it takes: about " + amount(bytes) + " of the " + amount(free_bytes) +
         " free here";
}
