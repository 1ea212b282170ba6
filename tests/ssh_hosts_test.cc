// A screen spread over two hosts with a real remote launch: an sshd from
// Debian's openssh-server on its own port at 127.0.0.2 (node01) and 127.0.0.3
// (node02), a key made for the test, and OpenMPI's ssh launcher pointed at
// them through its own environment. All traffic stays on the loopback.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "network/expand.h"
#include "testing/daemons.h"
#include "testing/helpers.h"

namespace {

// The example network with a few more varied parameters, at realistic values:
// decay constants from 0.1 to 12.8 and non-integer Hill exponents; 224
// conditions, three varied parameters.
const char* const kScreen =
    "{\n"
    "A (beta[0.001:2:0.1];delta[0.1:2:12.8])\n"
    "B (beta[0.001:2:0.001];delta[1:2:1])\n"
    "C (beta[0.001:2:0.001];delta[1:2:1])\n"
    "}\n"
    "[\n"
    "A + B (alpha[1:2:1];gamma[1:2:1];eta[1:1.5:3.375])\n"
    "B + C (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\n"
    "C - B (alpha[1:2:1];gamma[1:2:1];eta[1:2:1])\n"
    "]\n"
    "CPUs = 1\n";

// One sshd for both hosts, all its files in @dir@.
const char* const kSshdConfig = R"(Port @port@
ListenAddress 127.0.0.2
ListenAddress 127.0.0.3
HostKey @dir@/host_key
PidFile @dir@/sshd.pid
AuthorizedKeysFile @dir@/id_key.pub
AuthenticationMethods publickey
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
AllowTcpForwarding no
X11Forwarding no
# The scratch directory's modes, and sessions without PAM.
StrictModes no
UsePAM no
# Logs every connection with the address it came in on.
LogLevel VERBOSE
)";

// The two hosts as the launcher's ssh sees them.
const char* const kSshConfig = R"(Host node01
  HostName 127.0.0.2
Host node02
  HostName 127.0.0.3
Host node01 node02
  Port @port@
  IdentityFile @dir@/id_key
  IdentitiesOnly yes
  BatchMode yes
  StrictHostKeyChecking yes
  UserKnownHostsFile @dir@/known_hosts
)";

// The sessions sshd started since `from` (a byte offset into its log), by the
// address of the host they came in on.
std::map<std::string, int> sessions_by_host(const std::string& log, std::size_t from) {
  std::map<std::string, std::string> host_of_port;
  std::map<std::string, int> sessions;
  std::istringstream lines(log.substr(from));
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> f = split_fields(line);
    // Connection from 127.0.0.1 port 37508 on 127.0.0.2 port 46022 rdomain ""
    if (f.size() >= 7 && f[0] == "Connection" && f[1] == "from" && f[5] == "on")
      host_of_port[f[4]] = f[6];
    // Starting session: command for root from 127.0.0.1 port 37508 id 0
    if (f.size() >= 9 && f[0] == "Starting" && f[1] == "session:" && f[7] == "port")
      ++sessions[host_of_port[f[8]]];
  }
  return sessions;
}

// One sshd for node01 and node02 with a host key and a login key of its own,
// started from and stopped by its pid file.
class TwoHosts {
 public:
  explicit TwoHosts(const std::string& dir) : dir_(dir), stop_at_the_end_(dir + "/sshd.pid") {}

  // Empty when both hosts take a login with the test's key, otherwise why not.
  std::string start() {
    const RunResult keys =
        run_program("ssh-keygen -q -t ed25519 -N '' -f " + shell_quote(dir_ + "/host_key") +
                    " && ssh-keygen -q -t ed25519 -N '' -f " + shell_quote(dir_ + "/id_key"));
    if (keys.status != 0) return "no keys: " + keys.err;
    // sshd keeps its privilege separation there; Debian's service would make it.
    mkdir("/run/sshd", 0755);
    // A port taken by someone else between asking and binding: a fresh port.
    int port = 0;
    bool listening = false;
    for (int attempt = 0; attempt < 3 && !listening; ++attempt) {
      port = free_loopback_port();
      write_file(dir_ + "/sshd_config",
                 expand(kSshdConfig, {{"dir", dir_}, {"port", std::to_string(port)}}));
      const RunResult sshd = run_program("/usr/sbin/sshd -f " + shell_quote(dir_ + "/sshd_config") +
                                         " -E " + shell_quote(log_path()));
      listening = sshd.status == 0 && wait_until([this] { return listens_on_both(); }, 10);
      if (!listening && pid_from_file(dir_ + "/sshd.pid") != 0) stop_daemon(dir_ + "/sshd.pid");
    }
    if (!listening) return "sshd does not listen:\n" + tail_of(log_path());

    std::istringstream host_key(read_file(dir_ + "/host_key.pub"));
    std::string key_type, key;
    host_key >> key_type >> key;
    const std::string port_text = std::to_string(port);
    write_file(config_path(), expand(kSshConfig, {{"dir", dir_}, {"port", port_text}}));
    write_file(dir_ + "/known_hosts", "[127.0.0.2]:" + port_text + ",[127.0.0.3]:" + port_text +
                                          " " + key_type + " " + key + "\n");
    write_file(hostfile_path(), "node01 slots=2\nnode02 slots=2\n");
    const std::string ssh = "ssh -F " + shell_quote(config_path());
    const RunResult reach = run_program(ssh + " node01 true && " + ssh + " node02 true");
    if (reach.status != 0) return "no login: " + reach.err + tail_of(log_path());
    return "";
  }

  std::string config_path() const { return dir_ + "/ssh_config"; }
  std::string hostfile_path() const { return dir_ + "/hosts"; }
  std::string log_path() const { return dir_ + "/sshd.log"; }

  // Waits for the sessions of the last launch to end, then stops sshd. Returns
  // what still runs; empty when everything stopped.
  std::string stop() {
    const std::string children =
        "ps -o pid=,args= --ppid " + std::to_string(pid_from_file(dir_ + "/sshd.pid"));
    if (!wait_until([&] { return run_program(children).out.empty(); }, 10))
      return "sessions still open: " + run_program(children).out;
    return stop_daemon(dir_ + "/sshd.pid") ? "" : "sshd still runs";
  }

 private:
  bool listens_on_both() const {
    const std::string log = read_file(log_path());
    return log.find("listening on 127.0.0.2 ") != std::string::npos &&
           log.find("listening on 127.0.0.3 ") != std::string::npos;
  }

  std::string dir_;
  DaemonGuard stop_at_the_end_;
};

TEST(SeveralHosts, EachHostRunsItsShareOverSsh) {
  if (geteuid() != 0) GTEST_SKIP() << "the test's sshd needs root here; this test runs as a user";
  for (const char* program : {"/usr/sbin/sshd", "/usr/bin/ssh", "/usr/bin/ssh-keygen"})
    if (access(program, X_OK) != 0)
      GTEST_SKIP() << program << " is missing (Debian packages openssh-server, openssh-client)";

  ScratchDir viewer_dir;
  ScratchDir scratch;  // the working directory from here on
  const std::string path = install_stand_in_viewer(viewer_dir.path());
  mkdir("ssh", 0700);
  TwoHosts hosts(scratch.path() + "/ssh");
  // As root with the packages installed, hosts that do not come up are a fault to see.
  ASSERT_EQ(hosts.start(), "");

  // The run on one host: the screen as written, one CPU, no hostfile.
  const std::string pelmarin = "PATH=" + shell_quote(path) + " " + PELMARIN_BINARY;
  mkdir("one", 0755);
  ASSERT_EQ(chdir("one"), 0);
  write_file("screen.inp", kScreen);
  const RunResult one = run_program(pelmarin + " screen.inp", "E\n");
  ASSERT_EQ(one.status, 0) << one.out << one.err;

  // The run on both hosts: four CPUs, the slot counts of the hostfile respected.
  ASSERT_EQ(chdir(".."), 0);
  mkdir("two", 0755);
  ASSERT_EQ(chdir("two"), 0);
  write_file("screen.inp", kScreen);
  const std::size_t log_before = read_file(hosts.log_path()).size();
  const std::string environment =
      "OMPI_MCA_orte_default_hostfile=" + shell_quote(hosts.hostfile_path()) +
      " OMPI_MCA_plm_rsh_args=" + shell_quote("-F " + hosts.config_path()) +
      " OMPI_MCA_oob_tcp_if_include=lo OMPI_MCA_btl_tcp_if_include=lo"
      " OMPI_MCA_rmaps_base_oversubscribe=0 OMPI_MCA_rmaps_base_display_map=1 ";
  const RunResult two = run_program(environment + pelmarin + " --cpus 4 screen.inp", "E\n");
  ASSERT_EQ(two.status, 0) << two.out << two.err;
  EXPECT_NE(two.out.find("Distributed on 4 CPU cores\n"), std::string::npos) << two.out;

  // Every launch logged in once on each host...
  const std::string log = read_file(hosts.log_path());
  std::map<std::string, int> sessions = sessions_by_host(log, log_before);
  const int launches = sessions["127.0.0.2"];
  std::cout << "sshd sessions during the run: node01 (127.0.0.2) " << launches
            << ", node02 (127.0.0.3) " << sessions["127.0.0.3"] << std::endl;
  EXPECT_GE(launches, 2) << log.substr(log_before);
  EXPECT_EQ(sessions,
            (std::map<std::string, int>{{"127.0.0.2", launches}, {"127.0.0.3", launches}}))
      << log.substr(log_before);
  // ...and the processes went to the hosts' slots: the four solvers two and
  // two, the one sensitivity process on node01.
  for (const char* map_line : {"Data for node: node01\tNum slots: 2\tMax slots: 0\tNum procs: 2\n",
                               "Data for node: node02\tNum slots: 2\tMax slots: 0\tNum procs: 2\n",
                               "Data for node: node01\tNum slots: 2\tMax slots: 0\tNum procs: 1\n"})
    EXPECT_NE(two.out.find(map_line), std::string::npos) << map_line << two.out;
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  EXPECT_EQ(two.out.find(std::string("Data for node: ") + host + "\t"), std::string::npos)
      << "a process ran outside the two hosts:\n"
      << two.out;

  for (const char* table : {"RESULTS/SteadyState.dat", "RESULTS/Sensitivity.dat"}) {
    EXPECT_FALSE(read_file(table).empty()) << table;
    EXPECT_EQ(read_file(table), read_file(std::string("../one/") + table)) << table;
  }

  ASSERT_EQ(chdir(scratch.path().c_str()), 0);
  EXPECT_EQ(hosts.stop(), "");
}

}  // namespace
