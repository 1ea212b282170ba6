// A screen submitted to a real single-machine Slurm: munged, slurmctld and
// slurmd from Debian's packages, with their own configuration, ports, munge
// socket and state in a scratch directory. The repository's job script runs
// the example screen as written and must give the tables of a run without Slurm.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "network/expand.h"
#include "testing/background_run.h"
#include "testing/daemons.h"
#include "testing/helpers.h"

namespace {

const char* const kDaemons[] = {"/usr/sbin/munged", "/usr/sbin/slurmctld", "/usr/sbin/slurmd",
                                "/usr/bin/sbatch",  "/usr/bin/scontrol",   "/usr/bin/sinfo"};

std::string short_hostname() {
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  const std::string name = host;
  return name.substr(0, name.find('.'));
}

// A one-node cluster and nothing more: no accounting, no cgroups, every
// daemon bound to the loopback address, all its files in @dir@.
const char* const kSlurmConf = R"(ClusterName=pelmarintest
SlurmctldHost=localhost
SlurmctldPort=@controller_port@
SlurmdPort=@node_port@
CommunicationParameters=NoCtldInAddrAny,NoInAddrAny
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=@dir@/munge/munge.socket
StateSaveLocation=@dir@/state
SlurmdSpoolDir=@dir@/spool
SlurmctldPidFile=@dir@/slurmctld.pid
SlurmdPidFile=@dir@/slurmd.pid
SlurmctldLogFile=@dir@/slurmctld.log
SlurmdLogFile=@dir@/slurmd.log
PlugStackConfig=@dir@/plugstack.conf
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
SwitchType=switch/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
ReturnToService=2
# A machine with fewer cores keeps the node's four CPUs instead of draining it.
SlurmdParameters=config_overrides
NodeName=@node@ NodeAddr=127.0.0.1 CPUs=4 State=UNKNOWN
PartitionName=test Nodes=@node@ Default=YES MaxTime=INFINITE State=UP
)";

// munged, slurmctld and slurmd, started from and stopped by their pid files.
class SlurmCluster {
 public:
  explicit SlurmCluster(const std::string& dir) : dir_(dir) {}
  SlurmCluster(const SlurmCluster&) = delete;
  SlurmCluster& operator=(const SlurmCluster&) = delete;

  // Empty when the node is idle and takes jobs, otherwise why it is not.
  std::string start() {
    for (const char* sub : {"/munge", "/state", "/spool"}) mkdir((dir_ + sub).c_str(), 0755);
    write_file(dir_ + "/plugstack.conf", "");
    const RunResult key = run_program("dd if=/dev/urandom of=" + shell_quote(dir_) +
                                      "/munge/munge.key bs=1024 count=1 && chmod 400 " +
                                      shell_quote(dir_) + "/munge/munge.key");
    if (key.status != 0) return "no munge key: " + key.err;
    const std::string munge = dir_ + "/munge/";
    const RunResult munged =
        run_program("/usr/sbin/munged --key-file=" + shell_quote(munge + "munge.key") +
                    " --socket=" + shell_quote(munge + "munge.socket") +
                    " --pid-file=" + shell_quote(munge + "munged.pid") +
                    " --seed-file=" + shell_quote(munge + "munged.seed") +
                    " --log-file=" + shell_quote(dir_ + "/munged.log"));
    if (munged.status != 0) return "munged did not start: " + munged.err;

    // A port taken by someone else between asking and binding: fresh ports.
    std::string why;
    for (int attempt = 0; attempt < 3; ++attempt) {
      write_file(dir_ + "/slurm.conf",
                 expand(kSlurmConf, {{"dir", dir_},
                                     {"controller_port", std::to_string(free_loopback_port())},
                                     {"node_port", std::to_string(free_loopback_port())},
                                     {"node", short_hostname()}}));
      why = start_slurm();
      if (why.empty()) return "";
      if (!stop_daemons({"/slurmd.pid", "/slurmctld.pid"}).empty()) break;
    }
    return why;
  }

  // SLURM_CONF for the clients, before a command line.
  std::string environment() const { return "SLURM_CONF=" + shell_quote(dir_ + "/slurm.conf"); }

  // Cancels what is left in the queue, then stops slurmd, slurmctld and
  // munged. Returns the pid files whose daemon still runs.
  std::vector<std::string> stop() {
    if (pid_from_file(dir_ + "/slurmctld.pid") != 0) {
      run_program(environment() + " scancel --user=$(id -un)");
      wait_until([this] { return run_program(environment() + " squeue -h").out.empty(); }, 10);
    }
    return stop_daemons({"/slurmd.pid", "/slurmctld.pid", "/munge/munged.pid"});
  }

  ~SlurmCluster() { stop(); }

 private:
  std::string start_slurm() {
    const std::string conf = shell_quote(dir_ + "/slurm.conf");
    const RunResult controller = run_program("/usr/sbin/slurmctld -f " + conf);
    if (controller.status != 0) return "slurmctld did not start: " + controller.err;
    const RunResult node = run_program("/usr/sbin/slurmd -f " + conf);
    if (node.status != 0) return "slurmd did not start: " + node.err;
    const bool idle = wait_until(
        [this] { return run_program(environment() + " sinfo -h -o %T").out == "idle\n"; }, 30);
    if (!idle)
      return "the node did not become idle:\n" + tail_of(dir_ + "/slurmctld.log") +
             tail_of(dir_ + "/slurmd.log");
    return "";
  }

  std::vector<std::string> stop_daemons(const std::vector<std::string>& pid_files) {
    std::vector<std::string> left;
    for (const std::string& name : pid_files)
      if (pid_from_file(dir_ + name) != 0 && !stop_daemon(dir_ + name)) left.push_back(name);
    return left;
  }

  std::string dir_;
};

// The state and exit code of a job once it has ended, or empty at the limit. Looked at twice a
// second: each look is a client, a credential and a call to the controller, and a job that runs
// minutes took thousands of them at 50 ms.
std::string wait_for_job(const std::string& environment, const std::string& job, double seconds) {
  std::string state;
  const bool ended = wait_until(
      [&] {
        const std::string line = run_program(environment + " scontrol show job -o " + job).out;
        for (const char* end : {"COMPLETED", "FAILED", "CANCELLED", "TIMEOUT", "NODE_FAIL",
                                "OUT_OF_MEMORY", "BOOT_FAIL", "DEADLINE", "PREEMPTED"}) {
          if (line.find(std::string("JobState=") + end + " ") != std::string::npos) {
            const std::size_t code = line.find("ExitCode=");
            state = std::string(end) + " " + line.substr(code, line.find(' ', code) - code);
            return true;
          }
        }
        return false;
      },
      seconds, 0.5);
  return ended ? state : "";
}

// The README shows the job script's lines as they are in the repository.
TEST(Slurm, ReadmeQuotesTheJobScript) {
  const std::string readme = read_file(std::string(PELMARIN_SOURCE_DIR) + "/README.md");
  const std::vector<std::string> script =
      split_lines(read_file(std::string(PELMARIN_SOURCE_DIR) + "/scripts/slurm/pelmarin.sbatch"));
  int quoted = 0;
  for (const std::string& line : script) {
    if (line.empty() || (line[0] == '#' && line.rfind("#SBATCH", 0) != 0)) continue;
    EXPECT_NE(readme.find("\n    " + line + "\n"), std::string::npos) << line;
    ++quoted;
  }
  EXPECT_EQ(quoted, 16);
}

// Why the cluster cannot run here, or empty.
std::string why_no_cluster() {
  if (geteuid() != 0) return "Slurm's daemons need root here; this test runs as a user";
  for (const char* program : kDaemons)
    if (access(program, X_OK) != 0)
      return std::string(program) + " is missing (Debian packages slurm-wlm and munge)";
  return "";
}

// PATH with the built Pelmarin and the stand-in viewer first.
std::string path_with_pelmarin(const std::string& viewer_dir) {
  return std::string(PELMARIN_BINARY).substr(0, std::string(PELMARIN_BINARY).rfind('/')) + ":" +
         install_stand_in_viewer(viewer_dir);
}

// Makes «scratch»/job the working directory, with the input as screen.inp and the job script
// beside it; returns its path.
std::string enter_job_directory(const std::string& scratch, const std::string& input) {
  const std::string dir = scratch + "/job";
  mkdir(dir.c_str(), 0755);
  EXPECT_EQ(chdir(dir.c_str()), 0);
  write_file("screen.inp", input);
  write_file("pelmarin.sbatch",
             read_file(std::string(PELMARIN_SOURCE_DIR) + "/scripts/slurm/pelmarin.sbatch"));
  return dir;
}

TEST(Slurm, JobScriptRunsTheExampleLikeARunWithoutSlurm) {
  if (const std::string why = why_no_cluster(); !why.empty()) GTEST_SKIP() << why;

  ScratchDir viewer_dir;
  ScratchDir scratch;  // the working directory from here on
  const std::string path = path_with_pelmarin(viewer_dir.path());
  const std::string pelmarin = "PATH=" + shell_quote(path) + " Pelmarin";

  // The run without Slurm: the example as written, one CPU.
  mkdir((scratch.path() + "/plain").c_str(), 0755);
  ASSERT_EQ(chdir((scratch.path() + "/plain").c_str()), 0);
  ASSERT_EQ(run_program(pelmarin).status, 0);
  const RunResult plain = run_program(pelmarin + " example_input.inp", "E\n");
  ASSERT_EQ(plain.status, 0) << plain.out << plain.err;

  // munged refuses a socket in a directory that not everyone may enter.
  chmod(scratch.path().c_str(), 0755);
  mkdir((scratch.path() + "/slurm").c_str(), 0755);
  SlurmCluster cluster(scratch.path() + "/slurm");
  // As root with the packages installed, a cluster that does not come up is a fault to see.
  ASSERT_EQ(cluster.start(), "");

  // The job script as the README tells users to use it: copied beside the
  // input, submitted from there, the input named screen.inp.
  const std::string run_dir =
      enter_job_directory(scratch.path(), read_file("../plain/example_input.inp"));
  // The job inherits the submitting environment: Pelmarin on PATH, OpenMPI's
  // traffic on the loopback, and the map of every launch in the job's output.
  const RunResult submitted =
      run_program(cluster.environment() + " PATH=" + shell_quote(path) +
                  " OMPI_MCA_oob_tcp_if_include=lo OMPI_MCA_btl_tcp_if_include=lo"
                  " OMPI_MCA_rmaps_base_display_map=1 sbatch --parsable pelmarin.sbatch");
  ASSERT_EQ(submitted.status, 0) << submitted.err;
  const std::string job = submitted.out.substr(0, submitted.out.find_first_of(";\n"));

  const std::string state = wait_for_job(cluster.environment(), job, 300);
  ASSERT_EQ(state, "COMPLETED ExitCode=0:0")
      << run_program(cluster.environment() + " scontrol show job " + job).out
      << read_file("pelmarin-" + job + ".out");

  const std::string out = read_file("pelmarin-" + job + ".out");
  EXPECT_NE(out.find("Distributed on 4 CPU cores\n"), std::string::npos) << out;
  // mpirun took its four slots from Slurm, not from the machine's cores.
  EXPECT_NE(out.find("Total slots allocated 4\n"), std::string::npos) << out;
  EXPECT_NE(out.find("* Run principal component analysis (PCA) *"), std::string::npos) << out;
  for (int block = 1; block <= 4; ++block)
    EXPECT_TRUE(file_exists("module_SSODE/ParameterBlock_CPU" + std::to_string(block))) << block;
  for (const char* table : {"RESULTS/SteadyState.dat", "RESULTS/Sensitivity.dat"}) {
    EXPECT_FALSE(read_file(table).empty()) << table;
    EXPECT_EQ(read_file(table), read_file(std::string("../plain/") + table)) << table;
  }

  ASSERT_EQ(chdir(scratch.path().c_str()), 0);
  EXPECT_EQ(cluster.stop(), std::vector<std::string>{});
}

// A repressilator whose steep inhibitions make about 1,500 of its 27,648 sets oscillate: the
// check of the rows integrates each of them to its time limit, so the screen outlasts a job
// limit of one minute, and the minute or so Slurm may take to end a job past it, also on an
// idle machine (about 150 s on four CPUs).
const char kLongScreen[] =
    "{\nA (beta[0.5:2:1];delta[1:2:8])\nB (beta[1:2:2];delta[1:2:1])\n"
    "C (beta[1:2:1];delta[1:2:1])\n}\n[\n"
    "A - B (alpha[1:2:1];gamma[0.1:3:2.7];eta[2:2:8])\n"
    "B - C (alpha[1:2:1];gamma[0.1:3:2.7];eta[2:2:8])\n"
    "C - A (alpha[1:2:1];gamma[0.1:3:2.7];eta[2:2:8])\n]\nCPUs = 1\n";

// A job killed by its time limit, and the same job script submitted again: the second job
// resumes the run, and the tables equal those of a run without Slurm.
TEST(Slurm, JobStoppedByItsTimeLimitIsResumedBySubmittingItAgain) {
  if (const std::string why = why_no_cluster(); !why.empty()) GTEST_SKIP() << why;
  ScratchDir viewer_dir;
  ScratchDir scratch;
  const std::string path = path_with_pelmarin(viewer_dir.path());

  // The run without Slurm, on four cores, at the same time as the jobs.
  mkdir((scratch.path() + "/plain").c_str(), 0755);
  ASSERT_EQ(chdir((scratch.path() + "/plain").c_str()), 0);
  write_file("screen.inp", kLongScreen);
  BackgroundPelmarin plain(path, "--cpus 4 screen.inp", "plain");
  plain.answer("E\n");

  chmod(scratch.path().c_str(), 0755);
  mkdir((scratch.path() + "/slurm").c_str(), 0755);
  SlurmCluster cluster(scratch.path() + "/slurm");
  ASSERT_EQ(cluster.start(), "");

  const std::string run_dir = enter_job_directory(scratch.path(), kLongScreen);
  const auto submit = [&](const std::string& options) {
    const RunResult submitted = run_program(
        cluster.environment() + " PATH=" + shell_quote(path) +
        " OMPI_MCA_oob_tcp_if_include=lo OMPI_MCA_btl_tcp_if_include=lo sbatch --parsable " +
        options + " pelmarin.sbatch");
    EXPECT_EQ(submitted.status, 0) << submitted.err;
    return submitted.out.substr(0, submitted.out.find_first_of(";\n"));
  };

  // One minute, and not requeued: the limit stops the run.
  const std::string first = submit("--time=1 --no-requeue");
  EXPECT_EQ(wait_for_job(cluster.environment(), first, 400).substr(0, 7), "TIMEOUT")
      << read_file("pelmarin-" + first + ".out");
  EXPECT_TRUE(file_exists("tmp_interrupted_run")) << read_file("pelmarin-" + first + ".out");
  ASSERT_TRUE(wait_until([&] { return processes_in(run_dir).empty(); }, 120));

  const std::string second = submit("");
  const std::string state = wait_for_job(cluster.environment(), second, 900);
  const std::string out = read_file("pelmarin-" + second + ".out");
  ASSERT_EQ(state, "COMPLETED ExitCode=0:0") << out;
  EXPECT_NE(out.find("---> Resuming: "), std::string::npos) << out;
  EXPECT_EQ(out.find("---> No interrupted run here"), std::string::npos) << out;

  ASSERT_EQ(plain.wait(900), 0);
  for (const char* table : {"RESULTS/SteadyState.dat", "RESULTS/SteadyState_status.dat",
                            "RESULTS/Sensitivity.dat", "uncomplete_runs.par"}) {
    EXPECT_FALSE(read_file(table).empty()) << table;
    EXPECT_TRUE(read_file(table) == read_file(std::string("../plain/") + table)) << table;
  }
  ASSERT_EQ(chdir(scratch.path().c_str()), 0);
  EXPECT_EQ(cluster.stop(), std::vector<std::string>{});
}

}  // namespace
