// The readers of the three formats on what the field's files hold besides plain links.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/network_file.h"
#include "import/sif_reader.h"
#include "import/topology_reader.h"

namespace {

using Strings = std::vector<std::string>;

// The links as "A -> B" and "A -| B", in the network's order.
Strings links_of(const ImportedNetwork& network) {
  // Links hold node indices, so each end is looked up in network.nodes to give text a failed check
  // can show.
  Strings links;
  for (const ImportedLink& link : network.links)
    links.push_back(network.nodes[link.source] + (link.activation ? " -> " : " -| ") +
                    network.nodes[link.target]);
  return links;
}

// Each case gives a text and the exact nodes, links and number of notes it must yield. Order
// counts: nodes stand in the order of their first mention, links in the order of their lines.
TEST(ImportReaders, TakeWhatTheFieldsFilesHold) {
  // In the first case the line "A B 1" comes twice: the links hold it once, and the one note
  // expected is for the repetition. In the SIF case TABs separate the fields of one line, which
  // lets "IkB alpha" and "NF kB" keep their blanks, while "A -> B C" is split at blanks into two
  // targets.
  const struct {
    const char* what;
    NetworkFormat format;
    std::string text;
    Strings nodes, links;
    std::size_t notes;
  } cases[] = {
      {"a topology file with CRLF, a BOM, comments and a repeated line",
       NetworkFormat::kTopology,
       "\xef\xbb\xbfsource target type\r\n# from the paper\r\nA B 1\r\n\r\nB A 2\r\nA B 1\r\n",
       {"A", "B"},
       {"A -> B", "B -| A"},
       1},
      {"a topology file separated by TABs and blanks",
       NetworkFormat::kTopology,
       "Source\tTarget\tType\n  A\t B \t2\nB   C  1\n",
       {"A", "B", "C"},
       {"A -| B", "B -> C"},
       0},
      {"SIF with several targets, a lone node and names with blanks",
       NetworkFormat::kSif,
       "A -> B C\nD\nIkB alpha\tinhibits\tNF kB\nC -| A\n",
       {"A", "B", "C", "D", "IkB alpha", "NF kB"},
       {"A -> B", "A -> C", "IkB alpha -| NF kB", "C -| A"},
       0},
      {"SIF relationships in any case, a self-link, activation and inhibition of one pair",
       NetworkFormat::kSif,
       "A ACTIVATES A\nA Inhibits B\nA + B\n",
       {"A", "B"},
       {"A -> A", "A -| B", "A -> B"},
       0},
  };
  for (const auto& c : cases) {
    // Names the case in a failure's output, since all cases share the checks below.
    SCOPED_TRACE(c.what);
    const ImportRead read = read_network_text(c.text, c.format, "file", DualSign::kRefuse);
    // Stops at a refusal, as the network would then be incomplete. The message is the second of
    // the refusal's lines, so index 1 shows why the text was refused.
    ASSERT_FALSE(read.refused) << read.refused->lines[1];
    EXPECT_EQ(read.network.nodes, c.nodes);
    EXPECT_EQ(links_of(read.network), c.links);
    EXPECT_EQ(read.network.notes.size(), c.notes);
  }
}

// Without a .sif, .xml or .sbml extension the content tells the format.
TEST(ImportReaders, TheFormatOfAFileWithAnotherExtensionComesFromItsContent) {
  EXPECT_EQ(network_format("x.txt", "Source Target Type\nA B 1\n"), NetworkFormat::kTopology);
  // The comment line must not decide: the first line with a link has the relationship "-|" in its
  // second field.
  EXPECT_EQ(network_format("x.txt", "# links\nA -| B\n"), NetworkFormat::kSif);
  EXPECT_EQ(network_format("x", "  <?xml version=\"1.0\"?><sbml/>"), NetworkFormat::kSbmlQual);
  // The extension counts in any case and outranks the content, which here reads like a topology
  // header.
  EXPECT_EQ(network_format("x.SIF", "Source Target Type\n"), NetworkFormat::kSif);
  // The dot belongs to the directory's name, so the file has no extension and its content decides.
  EXPECT_EQ(network_format("dir.xml/x", "A -> B\n"), NetworkFormat::kSif);
  EXPECT_EQ(network_format("x.topo", "A B 1\n"), NetworkFormat::kTopology);
}

// Every input of a transition links to each of its outputs; --dual both makes an input of
// sign dual both links, and so the model's own order of species gives the nodes.
TEST(ImportReaders, AQualTransitionLinksEachInputToEachOutput) {
  const std::string model = R"(<?xml version="1.0" encoding="UTF-8"?>
<sbml xmlns="http://www.sbml.org/sbml/level3/version1/core" level="3" version="1"
      xmlns:qual="http://www.sbml.org/sbml/level3/version1/qual/version1" qual:required="true">
  <model id="m">
    <listOfCompartments><compartment id="c" constant="true"/></listOfCompartments>
    <qual:listOfQualitativeSpecies>
      <qual:qualitativeSpecies qual:id="D" qual:compartment="c" qual:constant="false"/>
      <qual:qualitativeSpecies qual:id="A" qual:compartment="c" qual:constant="false"/>
      <qual:qualitativeSpecies qual:id="B" qual:compartment="c" qual:constant="false"/>
      <qual:qualitativeSpecies qual:id="C" qual:compartment="c" qual:constant="false"/>
      <qual:qualitativeSpecies qual:id="E" qual:compartment="c" qual:constant="true"/>
    </qual:listOfQualitativeSpecies>
    <qual:listOfTransitions>
      <qual:transition qual:id="t">
        <qual:listOfInputs>
          <qual:input qual:qualitativeSpecies="A" qual:transitionEffect="none" qual:sign="positive"/>
          <qual:input qual:qualitativeSpecies="B" qual:transitionEffect="none" qual:sign="negative"/>
          <qual:input qual:qualitativeSpecies="C" qual:transitionEffect="none" qual:sign="dual"/>
        </qual:listOfInputs>
        <qual:listOfOutputs>
          <qual:output qual:qualitativeSpecies="C" qual:transitionEffect="assignmentLevel"/>
          <qual:output qual:qualitativeSpecies="D" qual:transitionEffect="assignmentLevel"/>
        </qual:listOfOutputs>
      </qual:transition>
    </qual:listOfTransitions>
  </model>
</sbml>
)";
  const ImportRead both = read_network_text(model, NetworkFormat::kSbmlQual, "m", DualSign::kBoth);
  ASSERT_FALSE(both.refused) << both.refused->lines[1];
  // Reading the transition first would give A, C, D, B and lose E; the species list gives this
  // order instead.
  EXPECT_EQ(both.network.nodes, (Strings{"D", "A", "B", "C", "E"}));
  // Three inputs times two outputs are six pairs. The dual input C gives two links for each of its
  // two pairs, so there are eight links, with the activation before the inhibition in each pair.
  EXPECT_EQ(links_of(both.network), (Strings{"A -> C", "A -> D", "B -| C", "B -| D", "C -> C",
                                             "C -| C", "C -> D", "C -| D"}));
  // An XML declaration without its encoding is no reason to refuse the model.
  std::string without_encoding = model;
  // The 17 characters are the blank before the attribute, encoding=, and the quoted UTF-8, so the
  // declaration stays well-formed without them.
  without_encoding.erase(without_encoding.find(" encoding=\"UTF-8\""), 17);
  EXPECT_FALSE(
      read_network_text(without_encoding, NetworkFormat::kSbmlQual, "m", DualSign::kBoth).refused);
  // The same model with the other setting: only the dual input makes the difference between a
  // network and a refusal.
  const ImportRead refused =
      read_network_text(model, NetworkFormat::kSbmlQual, "m", DualSign::kRefuse);
  // An assertion rather than an expectation, because the next check reads through the refusal and
  // needs it to be there.
  ASSERT_TRUE(refused.refused);
  EXPECT_EQ(refused.refused->lines[1],
            "Error ! m, line 18: the input of the species \"C\" into the transition \"t\" has the "
            "sign dual, and every link of Pelmarin activates or inhibits (--dual both takes such "
            "an input as both an activation and an inhibition); nothing written.");
}

}  // namespace
