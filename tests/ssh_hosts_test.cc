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

#include "testing/daemons.h"
#include "testing/helpers.h"

namespace {

const char* const kHostAddresses[] = {"127.0.0.2", "127.0.0.3"};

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

std::string sshd_config(const std::string& dir, int port) {
  std::string text = "Port " + std::to_string(port) + "\n";
  for (const char* address : kHostAddresses) text += std::string("ListenAddress ") + address + "\n";
  return text + "HostKey " + dir + "/host_key\n" + "PidFile " + dir + "/sshd.pid\n" +
         "AuthorizedKeysFile " + dir + "/id_key.pub\n" +
         "AuthenticationMethods publickey\n"
         "PasswordAuthentication no\n"
         "KbdInteractiveAuthentication no\n"
         "PermitRootLogin prohibit-password\n"
         "AllowTcpForwarding no\n"
         "X11Forwarding no\n"
         // The scratch directory's modes and a session without PAM.
         "StrictModes no\n"
         "UsePAM no\n"
         // Logs every connection with the address it came in on.
         "LogLevel VERBOSE\n";
}

std::string ssh_config(const std::string& dir, int port) {
  return std::string("Host node01\n  HostName ") + kHostAddresses[0] +
         "\nHost node02\n  HostName " + kHostAddresses[1] + "\nHost node01 node02\n  Port " +
         std::to_string(port) + "\n  IdentityFile " + dir +
         "/id_key\n  IdentitiesOnly yes\n  BatchMode yes\n" +
         "  StrictHostKeyChecking yes\n  UserKnownHostsFile " + dir + "/known_hosts\n";
}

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

TEST(SeveralHosts, EachHostRunsItsShareOverSsh) {
  if (geteuid() != 0) GTEST_SKIP() << "the test's sshd needs root here; this test runs as a user";
  for (const char* program : {"/usr/sbin/sshd", "/usr/bin/ssh", "/usr/bin/ssh-keygen"})
    if (access(program, X_OK) != 0)
      GTEST_SKIP() << program << " is missing (Debian packages openssh-server, openssh-client)";

  ScratchDir scratch;
  ScratchDir viewer_dir;
  const std::string path = install_stand_in_viewer(viewer_dir.path());
  const std::string dir = scratch.path() + "/ssh";
  mkdir(dir.c_str(), 0700);
  ASSERT_EQ(run_program("ssh-keygen -q -t ed25519 -N '' -f " + shell_quote(dir + "/host_key") +
                        " && ssh-keygen -q -t ed25519 -N '' -f " + shell_quote(dir + "/id_key"))
                .status,
            0);
  std::istringstream host_key(read_file(dir + "/host_key.pub"));
  std::string key_type, key;
  host_key >> key_type >> key;
  // sshd keeps its privilege separation there; Debian's service would make it.
  mkdir("/run/sshd", 0755);

  // A port taken by someone else between asking and binding: a fresh port.
  DaemonGuard stop_sshd_at_the_end(dir + "/sshd.pid");
  int port = 0;
  bool listening = false;
  for (int attempt = 0; attempt < 3 && !listening; ++attempt) {
    port = free_loopback_port();
    write_file(dir + "/sshd_config", sshd_config(dir, port));
    unlink((dir + "/sshd.pid").c_str());
    const RunResult sshd = run_program("/usr/sbin/sshd -f " + shell_quote(dir + "/sshd_config") +
                                       " -E " + shell_quote(dir + "/sshd.log"));
    listening =
        sshd.status == 0 && wait_until(
                                [&] {
                                  const std::string log = read_file(dir + "/sshd.log");
                                  return log.find("listening on 127.0.0.2") != std::string::npos &&
                                         log.find("listening on 127.0.0.3") != std::string::npos;
                                },
                                10);
    if (!listening && pid_from_file(dir + "/sshd.pid") != 0) stop_daemon(dir + "/sshd.pid");
  }
  ASSERT_TRUE(listening) << tail_of(dir + "/sshd.log");
  const pid_t sshd_pid = pid_from_file(dir + "/sshd.pid");
  write_file(dir + "/ssh_config", ssh_config(dir, port));
  write_file(dir + "/known_hosts", "[" + std::string(kHostAddresses[0]) +
                                       "]:" + std::to_string(port) + ",[" + kHostAddresses[1] +
                                       "]:" + std::to_string(port) + " " + key_type + " " + key +
                                       "\n");
  write_file(dir + "/hosts", "node01 slots=2\nnode02 slots=2\n");
  const std::string ssh = "ssh -F " + shell_quote(dir + "/ssh_config");
  const RunResult reach = run_program(ssh + " node01 true && " + ssh + " node02 true");
  ASSERT_EQ(reach.status, 0) << reach.err << tail_of(dir + "/sshd.log");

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
  const std::size_t log_before = read_file(dir + "/sshd.log").size();
  const std::string environment =
      "OMPI_MCA_orte_default_hostfile=" + shell_quote(dir + "/hosts") +
      " OMPI_MCA_plm_rsh_args=" + shell_quote("-F " + dir + "/ssh_config") +
      " OMPI_MCA_oob_tcp_if_include=lo OMPI_MCA_btl_tcp_if_include=lo"
      " OMPI_MCA_rmaps_base_oversubscribe=0 OMPI_MCA_rmaps_base_display_map=1 ";
  const RunResult two = run_program(environment + pelmarin + " --cpus 4 screen.inp", "E\n");
  ASSERT_EQ(two.status, 0) << two.out << two.err;
  EXPECT_NE(two.out.find("Distributed on 4 CPU cores\n"), std::string::npos) << two.out;

  // Every launch logged in once on each host...
  std::map<std::string, int> sessions = sessions_by_host(read_file(dir + "/sshd.log"), log_before);
  const int launches = sessions["127.0.0.2"];
  std::cout << "sshd sessions during the run: node01 (127.0.0.2) " << launches
            << ", node02 (127.0.0.3) " << sessions["127.0.0.3"] << std::endl;
  EXPECT_GE(launches, 2) << tail_of(dir + "/sshd.log", 60);
  EXPECT_EQ(sessions,
            (std::map<std::string, int>{{"127.0.0.2", launches}, {"127.0.0.3", launches}}))
      << tail_of(dir + "/sshd.log", 60);
  // ...and the processes went to the hosts' slots: the four solvers two and
  // two, the three sensitivity processes two on node01 and one on node02.
  for (const char* map_line : {"Data for node: node01\tNum slots: 2\tMax slots: 0\tNum procs: 2\n",
                               "Data for node: node02\tNum slots: 2\tMax slots: 0\tNum procs: 2\n",
                               "Data for node: node02\tNum slots: 2\tMax slots: 0\tNum procs: 1\n"})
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

  // The sessions end with their launch; then the sshd itself.
  const bool sessions_ended = wait_until(
      [&] { return run_program("ps -o pid= --ppid " + std::to_string(sshd_pid)).out.empty(); }, 10);
  EXPECT_TRUE(sessions_ended) << run_program("ps -f --ppid " + std::to_string(sshd_pid)).out;
  EXPECT_TRUE(stop_daemon(dir + "/sshd.pid"));
}

}  // namespace
