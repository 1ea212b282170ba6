// Pelmarin --import and --export-topology as a user runs them: the built binary in a
// scratch directory, the files to import written as the other tools write them (the SBML
// qual models with libSBML), the imported input files read, listed and run by Pelmarin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testing/binary_test.h"
#include "testing/helpers.h"
#include "testing/qual_model.h"
#include "testing/small_filesystem.h"

namespace {

using Strings = std::vector<std::string>;

struct Link {
  std::string source, target;
  bool activation;
};

// A network in the order every format gives it: the links grouped by their target (an SBML
// qual transition holds the inputs of one output), the nodes in order of first appearance.
struct Network {
  std::string name;
  std::vector<Link> links;
};

void PrintTo(const Network& network, std::ostream* out) { *out << network.name; }

Strings nodes_of(const Network& network) {
  Strings nodes;
  std::set<std::string> seen;
  for (const Link& link : network.links)
    for (const std::string& node : {link.source, link.target})
      if (seen.insert(node).second) nodes.push_back(node);
  return nodes;
}

Network toggle_switch() { return {"toggle", {{"A", "B", false}, {"B", "A", false}}}; }

Network repression_ring() {
  return {"ring", {{"A", "B", false}, {"B", "C", false}, {"C", "A", false}}};
}

// Twenty genes: a chain of activations, inhibitions seven genes on, and a self-activation.
Network twenty_nodes() {
  Network network{"twenty", {}};
  for (int t = 0; t < 20; ++t) {
    const std::string target = "G" + std::to_string(t);
    network.links.push_back({"G" + std::to_string((t + 19) % 20), target, true});
    if (t % 3 == 0) network.links.push_back({"G" + std::to_string((t + 7) % 20), target, false});
    if (t == 5) network.links.push_back({target, target, true});
  }
  return network;
}

std::string topology_file(const Network& network) {
  std::string text = "Source\tTarget\tType\n";
  for (const Link& link : network.links)
    text += link.source + "\t" + link.target + "\t" + (link.activation ? "1" : "2") + "\n";
  return text;
}

// Every way SIF writes a relationship, in turn.
std::string sif_file(const Network& network) {
  const char* const activations[] = {"activates", "->", "+"};
  const char* const inhibitions[] = {"inhibits", "-|", "-"};
  std::string text;
  for (std::size_t l = 0; l < network.links.size(); ++l) {
    const Link& link = network.links[l];
    text += link.source + " " + (link.activation ? activations : inhibitions)[l % 3] + " " +
            link.target + "\n";
  }
  return text;
}

std::string qual_file(const Network& network) {
  std::vector<QualTransition> transitions;
  for (const Link& link : network.links) {
    if (transitions.empty() || transitions.back().output != link.target)
      transitions.push_back({link.target, {}});
    transitions.back().inputs.push_back({link.source, link.activation ? "positive" : "negative"});
  }
  return qual_model_text(nodes_of(network), transitions);
}

std::string number(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// The input file written by hand with the documented default ranges: basal production and
// decay 0.1 to 1 in a step of 10, alpha 1, a link's threshold a tenth, once and ten times
// its source's scale (1 + the links activating the source), Hill coefficients 1, 2, 4.
std::string hand_written_input(const Network& network) {
  std::map<std::string, int> activations;
  for (const Link& link : network.links) activations[link.target] += link.activation;
  std::string text = "#comment_start# " + network.name + " by hand #comment_end#\n{\n";
  for (const std::string& node : nodes_of(network))
    text += node + " (beta[0.1:10:1];delta[0.1:10:1])\n";
  text += "}\n[\n";
  for (const Link& link : network.links) {
    const double scale = 1 + activations[link.source];
    text += link.source + (link.activation ? " + " : " - ") + link.target +
            " (alpha[1:2:1];gamma[" + number(scale / 10) + ":10:" + number(scale * 10) +
            "];eta[1:2:4])\n";
  }
  return text + "]\nCPUs = 2\n";
}

// A small screen of the same network: every range constant but the first node's basal
// production and the first link's Hill coefficient (2 x 3 conditions).
std::string small_screen(std::string text) {
  text = std::regex_replace(text, std::regex(R"(delta\[[0-9.]+:10:[0-9.]+\])"), "delta[1:2:1]");
  text = std::regex_replace(text, std::regex(R"(gamma\[([0-9.]+):10:[0-9.]+\])"), "gamma[$1:2:$1]");
  text = std::regex_replace(text, std::regex(R"(beta\[0\.1:10:1\])"), "beta[1:2:1]");
  text = std::regex_replace(text, std::regex(R"(;eta\[1:2:4\])"), ";eta[2:2:2]");
  text.replace(text.find("beta[1:2:1]"), 11, "beta[0.1:10:1]");
  text.replace(text.find(";eta[2:2:2]"), 11, ";eta[1:2:4]");
  return text;
}

// The listing from the nodes to the circuits line, and the screen's size, as Pelmarin shows
// them before it asks.
std::string network_listing(const std::string& out) {
  const std::size_t from = out.find("*** Nodes ***");
  const std::size_t circuits = out.find("Positive circuits:");
  const std::size_t to = out.find("Distributed on", circuits);
  if (from == std::string::npos || circuits == std::string::npos || to == std::string::npos)
    return "(no listing) " + out;
  return out.substr(from, to - from);
}

std::string conditions_line(const std::string& out) {
  std::smatch match;
  return std::regex_search(out, match,
                           std::regex("Total combination of conditions screened = (.*)"))
             ? match[1].str()
             : "(none) " + out;
}

const char* const kTables[] = {"RESULTS/SteadyState.dat",        "RESULTS/SteadyState_status.dat",
                               "RESULTS/Sensitivity.dat",        "RESULTS/GlobalSensitivity.dat",
                               "RESULTS/SteadyState_states.dat", "RESULTS/Oscillations.dat",
                               "RESULTS/resultmap.txt"};

class ImportCommand : public BinaryTest {
 protected:
  // The tables of a run of `input` in a directory of its own.
  std::map<std::string, std::string> run_tables(const std::string& input, const std::string& dir) {
    EXPECT_EQ(run_program("mkdir " + dir + " && cp " + input + " " + dir + "/").status, 0);
    const RunResult screen = run_program(
        "cd " + dir + " && PATH=" + shell_quote(viewer_path_) + " " + PELMARIN_BINARY + " " + input,
        "E\n");
    EXPECT_EQ(screen.status, 0) << screen.out << screen.err;
    std::map<std::string, std::string> tables;
    for (const char* table : kTables) tables[table] = read_file(dir + "/" + table);
    return tables;
  }
};

class ImportedNetworks : public ImportCommand, public ::testing::WithParamInterface<Network> {};

// Each format of the network imports to the hand-written network with its default ranges:
// the same listing, circuits and screen size; the screen (the whole default grid for the
// toggle switch, a small one of the larger networks) gives the same tables.
TEST_P(ImportedNetworks, ImportToTheHandWrittenNetworkAndRunToItsTables) {
  const Network& network = GetParam();
  // Beyond 10^6 conditions the file and the console suggest a sampled screen, and a grid
  // beyond what the programs count is refused before the question. Each node has 2 x 2
  // levels, each link 1 x 3 x 3.
  const double log10 =
      nodes_of(network).size() * std::log10(4.0) + network.links.size() * std::log10(9.0);
  const bool too_many = log10 > 6;
  const int answered = too_many ? 70 : 103;
  write_file("hand.inp", hand_written_input(network));
  const RunResult hand = pelmarin("hand.inp", "R\n");
  ASSERT_EQ(hand.status, answered) << hand.out << hand.err;
  const std::string listing = network_listing(hand.out);

  const std::map<std::string, std::string> sources = {{"net.topo", topology_file(network)},
                                                      {"net.sif", sif_file(network)},
                                                      {"net.xml", qual_file(network)}};
  const bool whole_grid = network.name == "toggle";
  std::map<std::string, std::string> expected;
  if (!whole_grid) write_file("hand.inp", small_screen(read_file("hand.inp")));
  expected = run_tables("hand.inp", "hand_run");
  // The compared tables hold what these networks do: the toggle switch's two stable states,
  // the ring's oscillations.
  if (network.name == "toggle") {
    EXPECT_GT(split_lines(expected.at("RESULTS/SteadyState_states.dat")).size(), 1296u);
  }
  if (network.name == "ring") {
    EXPECT_GT(split_lines(expected.at("RESULTS/Oscillations.dat")).size(), 1u);
  }
  for (const auto& [file, text] : sources) {
    SCOPED_TRACE(file);
    write_file(file, text);
    const RunResult imported = pelmarin("--import " + file + " -o imported.inp --cpus 2");
    ASSERT_EQ(imported.status, 0) << imported.out << imported.err;
    EXPECT_NE(imported.out.find("---> imported.inp written from " + file), std::string::npos)
        << imported.out;
    const RunResult asked = pelmarin("imported.inp", "R\n");
    ASSERT_EQ(asked.status, answered) << asked.out;
    EXPECT_EQ(network_listing(asked.out), listing);
    // The count the import states is the one the run counts.
    const std::string conditions = conditions_line(asked.out);
    if (whole_grid) {
      EXPECT_NE(imported.out.find(", " + conditions + " conditions in the grid"), std::string::npos)
          << imported.out << conditions;
    }
    EXPECT_NE(read_file("imported.inp").find("CPUs = 2"), std::string::npos);
    EXPECT_EQ(imported.out.find("screen a sample (--sample N)") != std::string::npos, too_many)
        << imported.out;
    if (too_many) {
      const double exponent = std::floor(log10);
      std::ostringstream about;
      about << "The grid of these ranges holds about "
            << std::round(std::pow(10, log10 - exponent) * 10) / 10 << " x 10^" << exponent
            << " conditions, too many to screen them all: screen a sample of them, for example "
               "with Pelmarin --sample 1024 \"imported.inp\" ("
            << 1024 * (2 * nodes_of(network).size() + 2 * network.links.size() + 2)
            << " conditions)";
      EXPECT_NE(read_file("imported.inp").find(about.str()), std::string::npos) << about.str();
    }

    if (!whole_grid) write_file("imported.inp", small_screen(read_file("imported.inp")));
    const std::string dir = "run_" + file.substr(4);
    const std::map<std::string, std::string> tables = run_tables("imported.inp", dir);
    EXPECT_FALSE(tables.at("RESULTS/SteadyState.dat").empty());
    EXPECT_FALSE(tables.at("RESULTS/Sensitivity.dat").empty());
    for (const char* table : kTables) {
      // resultmap.txt names the input file; the rest is the network's.
      if (std::string(table) == "RESULTS/resultmap.txt") continue;
      EXPECT_EQ(tables.at(table), expected.at(table)) << table;
    }
    ASSERT_EQ(std::remove("imported.inp"), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Networks, ImportedNetworks,
                         ::testing::Values(toggle_switch(), repression_ring(), twenty_nodes()),
                         [](const ::testing::TestParamInfo<Network>& info) {
                           return info.param.name;
                         });

struct Malformed {
  std::string what, file, text;
  int status;
  std::string says;  // the message names the line
};

// The qual model with one input's species or sign changed.
std::string toggle_qual(const std::string& source, const std::string& sign) {
  return qual_model_text({"A", "B"}, {{"B", {{"A", "negative"}}}, {"A", {{source, sign}}}});
}

// A line of the 100 MB files, and the line at which their first 32 MB end: counted here.
std::size_t line_at_32_mb(const std::string& head, const std::string& line) {
  const std::size_t bound = std::size_t{32} << 20;
  return 1 + std::count(head.begin(), head.end(), '\n') + (bound - head.size()) / line.size();
}

std::vector<Malformed> malformed_files() {
  const std::string binary(
      "Source Target Type\nA B 1\n\x7f"
      "ELF\x02\x01\x01\x00\x00",
      34);
  const std::string qual = toggle_qual("B", "negative");
  return {
      {"topology without header", "t.topo", "A\tB\t1\nB\tA\t2\n", 65,
       "t.topo, line 1: the header \"Source Target Type\" is missing"},
      {"topology unknown type", "t.topo", "Source Target Type\nA B 1\n# a comment\nB A 3\n", 65,
       "t.topo, line 4: the Type \"3\" is neither 1 (activation) nor 2 (inhibition)"},
      {"topology link to nothing", "t.topo", "Source\tTarget\tType\nA\tB\t1\nB\t\t2\n", 65,
       "t.topo, line 3: a link to nothing"},
      {"topology empty", "t.topo", "", 65, "t.topo, line 1: the file is empty"},
      {"topology binary", "t.topo", binary, 65, "t.topo, line 3: the byte 0x7f is no text"},
      {"SIF with a topology header", "s.sif", "Source Target Type\nA B 1\n", 65,
       "s.sif, line 1: the relationship \"Target\" is neither an activation"},
      {"SIF unknown relationship", "s.sif", "A activates B\n\nB binds A\n", 65,
       "s.sif, line 3: the relationship \"binds\" is neither an activation (activates, ->, +) "
       "nor an inhibition (inhibits, -|, -)"},
      {"SIF link to nothing", "s.sif", "A activates B\nB inhibits\n", 65,
       "s.sif, line 2: a link to nothing"},
      {"SIF empty", "s.sif", "", 65, "s.sif, line 1: the file is empty"},
      {"SIF binary", "s.sif", std::string("\x89PNG\r\n\x1a\n\0\0", 10), 65,
       "s.sif, line 2: the byte 0x1a is no text"},
      {"SBML without the sbml element", "m.xml", "<?xml version=\"1.0\"?>\n<model id=\"x\"/>\n", 65,
       "m.xml, line 2: the document's root element is \"<model>\", not <sbml>: the file is no SBML "
       "document"},
      {"SBML not well-formed", "m.xml", qual.substr(0, qual.find("</qual:listOfTransitions>")), 65,
       "the file is no SBML document libSBML can read"},
      {"SBML Level 2", "m.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sbml xmlns=\"http://www.sbml.org/sbml/"
       "level2/version4\" level=\"2\" version=\"4\">\n  <model id=\"m\"/>\n</sbml>\n",
       65,
       "m.xml, line 3: the model is SBML Level 2, and logical models (the qual package) need "
       "Level 3"},
      {"SBML cut short", "m.xml", qual.substr(0, qual.size() / 2), 65,
       "the file is no SBML document libSBML can read (\"XML content is not well-formed.\")"},
      {"SBML unknown sign", "m.xml", toggle_qual("B", "unknown"), 65,
       "the input of the species \"B\" into the transition \"t4\" has the sign unknown"},
      {"SBML dual sign", "m.xml", toggle_qual("B", "dual"), 65, "has the sign dual"},
      {"SBML link to nothing", "m.xml", toggle_qual("Z", "positive"), 65,
       "a link to nothing: an input of the transition \"t4\" names the qualitative species "
       "\"Z\", which the model does not declare"},
      {"SBML empty", "m.xml", "", 65, "m.xml, line 1: the file is empty"},
      {"SBML binary", "m.xml", qual.substr(0, 60) + std::string("\0", 1) + qual.substr(60), 65,
       "m.xml, line " + std::to_string(1 + std::count(qual.begin(), qual.begin() + 60, '\n')) +
           ": the byte 0x00 is no text"},
  };
}

// Every malformed file is refused with a message that names its line and a status of the
// table, and nothing is written.
TEST_F(ImportCommand, MalformedFilesAreRefusedNamingTheLineAndNothingIsWritten) {
  for (const Malformed& m : malformed_files()) {
    SCOPED_TRACE(m.what);
    write_file(m.file, m.text);
    const Strings before = list_dir(".");
    const RunResult run = pelmarin("--import " + m.file);
    EXPECT_EQ(run.status, m.status) << run.out << run.err;
    EXPECT_NE(run.out.find(m.says), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("nothing written"), std::string::npos) << run.out;
    EXPECT_EQ(list_dir("."), before);
    ASSERT_EQ(std::remove(m.file.c_str()), 0);
  }
}

// A file of 100 MB of each kind, well-formed as far as it goes, is refused at the line where
// it passes the bound, before it is parsed; nothing is written.
TEST_F(ImportCommand, AHundredMegabyteFileIsRefusedAtTheLineWhereItPassesTheBound) {
  const std::string qual = toggle_qual("B", "negative");
  const std::string qual_head = qual.substr(0, qual.find("<model")) + "<!--\n";
  const struct {
    std::string file, head, line;
  } files[] = {{"big.topo", "Source Target Type\n", "A B 1\n"},
               {"big.sif", "", "A activates B\n"},
               {"big.xml", qual_head, "padding of a comment\n"}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.file);
    {
      std::ofstream out(f.file, std::ios::binary);
      out << f.head;
      std::string block;
      while (block.size() < (std::size_t{1} << 20)) block += f.line;
      while (static_cast<std::size_t>(out.tellp()) < (std::size_t{100} << 20)) out << block;
    }
    const Strings before = list_dir(".");
    const RunResult run = pelmarin("--import " + f.file);
    EXPECT_EQ(run.status, 65) << run.out << run.err;
    EXPECT_NE(run.out.find(f.file + ", line " + std::to_string(line_at_32_mb(f.head, f.line)) +
                           ": the file goes on beyond 32 MB"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(list_dir("."), before);
    ASSERT_EQ(std::remove(f.file.c_str()), 0);
  }
}

TEST_F(ImportCommand, AMissingFileAndBadOptionsWriteNothing) {
  const struct {
    std::string args;
    int status;
    std::string says;
  } cases[] = {
      {"--import absent.sif", 2,
       "The file absent.sif cannot be opened (No such file or directory)"},
      {"--import .", 2, "The file . cannot be read (Is a directory): nothing written."},
      {"--import", 64, "--import needs the file to import"},
      {"--import a.sif b.sif", 64, "--import takes one file, not also b.sif"},
      {"--import a.sif --dual maybe", 64, "--dual takes only \"both\""},
      {"--import a.sif -o", 64, "-o needs a value"},
      {"--export-topology", 64, "--export-topology needs the input file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const RunResult run = pelmarin(c.args);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_NE((run.out + run.err).find(c.says), std::string::npos) << run.out << run.err;
    EXPECT_EQ(list_dir("."), Strings{});
  }
}

// The file is written under the imported file's name with .inp, never over a file that is
// there unless --force says so; an input of sign dual becomes both links with --dual both.
TEST_F(ImportCommand, TheInputFileIsNeverWrittenOverWithoutForce) {
  write_file("model.xml", toggle_qual("B", "dual"));
  write_file("model.inp", "my own notes\n");
  RunResult run = pelmarin("--import model.xml --dual both");
  EXPECT_EQ(run.status, 79) << run.out;
  EXPECT_NE(run.out.find("---> model.inp exists already: nothing written. Give another name with "
                         "-o OUT.inp, or --force to replace it."),
            std::string::npos)
      << run.out;
  EXPECT_EQ(read_file("model.inp"), "my own notes\n");
  EXPECT_EQ(list_dir("."), (Strings{"model.inp", "model.xml"}));

  run = pelmarin("--import model.xml --dual both -o nowhere/model.inp");
  EXPECT_EQ(run.status, 69) << run.out;
  EXPECT_NE(run.out.find("Error ! nowhere/model.inp cannot be written (No such file or "
                         "directory): nothing written."),
            std::string::npos)
      << run.out;
  EXPECT_EQ(list_dir("."), (Strings{"model.inp", "model.xml"}));

  run = pelmarin("--import model.xml --dual both --force");
  ASSERT_EQ(run.status, 0) << run.out;
  const std::string text = read_file("model.inp");
  EXPECT_NE(text.find("B + A (alpha"), std::string::npos) << text;
  EXPECT_NE(text.find("B - A (alpha"), std::string::npos) << text;
  EXPECT_NE(run.out.find("Positive circuits: A-B-A; negative circuits: A-B+A"), std::string::npos)
      << run.out;
  // The imported file itself is never the output, --force or not.
  write_file("same.sif", "A -| B\nB -| A\n");
  run = pelmarin("--import same.sif -o ./same.sif --force");
  EXPECT_EQ(run.status, 64) << run.out << run.err;
  EXPECT_NE(run.err.find("the input file ./same.sif would replace the imported file"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(read_file("same.sif"), "A -| B\nB -| A\n");
}

// An input file a run would refuse because a run writes or removes a file of its name is
// not written, a numbered one (known only once it is there) taken back.
TEST_F(ImportCommand, NoInputFileUnderTheNameOfAWorkingFile) {
  write_file("t.sif", "A -| B\nB -| A\n");
  ASSERT_EQ(run_program("mkdir RESULTS").status, 0);
  for (const char* output : {"SSODE.cc", "tmp_sensitivity_lengths", "ParameterBlock_CPU7",
                             "./results_CPU12", "RESULTS/t.inp", "graphviz_network.dot"}) {
    SCOPED_TRACE(output);
    const RunResult run = pelmarin(std::string("--import t.sif -o ") + output);
    EXPECT_EQ(run.status, 64) << run.out << run.err;
    EXPECT_NE(run.out.find("nothing written"), std::string::npos) << run.out;
    EXPECT_EQ(list_dir("."), (Strings{"RESULTS", "t.sif"}));
    EXPECT_EQ(list_dir("RESULTS"), Strings{});
  }
}

// Names that are no Pelmarin names, or whose parameter names are reserved or clash, get
// names that are; the file says which, and it passes the check.
TEST_F(ImportCommand, NamesAreMadePelmarinNamesAndTheMappingIsInTheFile) {
  write_file("names.sif",
             "NF-kB\tactivates\tIkB alpha\nIkB alpha\tinhibits\tNF-kB\n14-3-3\t->\tnode\n"
             "y\t-|\ty_start\nNF_kB\t+\tnode\n");
  const RunResult run = pelmarin("--import names.sif");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("---> 5 names changed to fit Pelmarin's names"), std::string::npos)
      << run.out;
  const std::string text = read_file("names.inp");
  for (const char* line :
       {"Node \"NF-kB\" of the file is NF_kB_2 here.",
        "Node \"IkB\\x20alpha\" of the file is IkB_alpha here.",
        "Node \"14-3-3\" of the file is n14_3_3 here.", "Node \"node\" of the file is node_ here.",
        "Node \"y_start\" of the file is y_start_2 here.", "NF_kB (beta",
        "NF_kB_2 + IkB_alpha (alpha", "y - y_start_2 (alpha"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  // The run reads the names as the import wrote them (its grid of 8.7e9 conditions is then
  // refused before the question).
  const RunResult asked = pelmarin("names.inp", "R\n");
  EXPECT_EQ(asked.status, 70) << asked.out;
  for (const char* node : {"NF_kB_2 (N0)", "IkB_alpha (N1)", "n14_3_3 (N2)", "node_ (N3)", "y (N4)",
                           "y_start_2 (N5)", "NF_kB (N6)"})
    EXPECT_NE(asked.out.find(node), std::string::npos) << node << "\n" << asked.out;
}

// A network written back as a topology file and SIF and imported again is the same network;
// the files are the other tools' forms, and neither is written over without --force.
TEST_F(ImportCommand, ExportTopologyRoundTrips) {
  const Network network = twenty_nodes();
  write_file("twenty.inp", hand_written_input(network) + "");
  // A node without links: SIF keeps it, a topology file cannot.
  std::string text = read_file("twenty.inp");
  text.replace(text.find("}"), 1, "alone (beta[0.1:10:1];delta[0.1:10:1])\n}");
  write_file("twenty.inp", text);
  const RunResult exported = pelmarin("--export-topology twenty.inp");
  ASSERT_EQ(exported.status, 0) << exported.out;
  EXPECT_EQ(exported.out,
            "---> twenty.topo (topology file: Source Target Type) and twenty.sif (SIF) written: "
            "21 nodes, 28 links; the ranges stay in twenty.inp\n"
            "---> The node alone has no link: twenty.topo cannot hold it, twenty.sif lists it "
            "alone\n\n");
  EXPECT_EQ(read_file("twenty.topo"), topology_file(network));
  std::string sif;
  for (const Link& link : network.links)
    sif += link.source + (link.activation ? "\tactivates\t" : "\tinhibits\t") + link.target + "\n";
  EXPECT_EQ(read_file("twenty.sif"), sif + "alone\n");

  const std::string listing = network_listing(pelmarin("twenty.inp", "R\n").out);
  ASSERT_EQ(pelmarin("--import twenty.sif -o again.inp").status, 0);
  EXPECT_EQ(network_listing(pelmarin("again.inp", "R\n").out), listing);
  ASSERT_EQ(pelmarin("--export-topology again.inp").status, 0);
  EXPECT_EQ(read_file("again.topo"), read_file("twenty.topo"));
  EXPECT_EQ(read_file("again.sif"), read_file("twenty.sif"));

  write_file("twenty.sif", "mine\n");
  ASSERT_EQ(std::remove("again.topo"), 0);
  const RunResult only_sif = pelmarin("--export-topology again.inp");
  EXPECT_EQ(only_sif.status, 79) << only_sif.out;
  EXPECT_NE(only_sif.out.find("---> again.sif exists already: nothing written."), std::string::npos)
      << only_sif.out;
  EXPECT_FALSE(file_exists("again.topo"));
  const RunResult again = pelmarin("--export-topology twenty.inp");
  EXPECT_EQ(again.status, 79) << again.out;
  EXPECT_NE(again.out.find("---> twenty.topo exists already: nothing written."), std::string::npos)
      << again.out;
  EXPECT_EQ(read_file("twenty.sif"), "mine\n");
  EXPECT_EQ(read_file("twenty.topo"), topology_file(network));
  ASSERT_EQ(pelmarin("--export-topology twenty.inp --force").status, 0);
  EXPECT_EQ(read_file("twenty.sif"), sif + "alone\n");
}

// On a full disk neither the input file nor a part of it is left, and the status says it.
TEST_F(ImportCommand, AFullDiskLeavesNothing) {
  const std::string source = run_dir_->path() + "/twenty.topo";
  write_file(source, topology_file(twenty_nodes()));
  SmallFileSystem disk(run_dir_->path() + "/disk", "64k");
  if (!disk.mounted()) GTEST_SKIP() << "needs root to mount a tmpfs: " << disk.error();
  disk.leave_free(0);
  const Strings before = list_dir(".");
  const RunResult run = pelmarin("--import " + source);
  EXPECT_EQ(run.status, 69) << run.out << run.err;
  EXPECT_NE(run.out.find("Error ! twenty.inp cannot be written (No space left on device): "
                         "nothing written."),
            std::string::npos)
      << run.out;
  EXPECT_EQ(list_dir("."), before);
}

}  // namespace
