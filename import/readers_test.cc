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
  Strings links;
  for (const ImportedLink& link : network.links)
    links.push_back(network.nodes[link.source] + (link.activation ? " -> " : " -| ") +
                    network.nodes[link.target]);
  return links;
}

TEST(ImportReaders, TakeWhatTheFieldsFilesHold) {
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
    SCOPED_TRACE(c.what);
    const ImportRead read = read_network_text(c.text, c.format, "file", DualSign::kRefuse);
    ASSERT_FALSE(read.refused) << read.refused->lines[1];
    EXPECT_EQ(read.network.nodes, c.nodes);
    EXPECT_EQ(links_of(read.network), c.links);
    EXPECT_EQ(read.network.notes.size(), c.notes);
  }
}

// Without a .sif, .xml or .sbml extension the content tells the format.
TEST(ImportReaders, TheFormatOfAFileWithAnotherExtensionComesFromItsContent) {
  EXPECT_EQ(network_format("x.txt", "Source Target Type\nA B 1\n"), NetworkFormat::kTopology);
  EXPECT_EQ(network_format("x.txt", "# links\nA -| B\n"), NetworkFormat::kSif);
  EXPECT_EQ(network_format("x", "  <?xml version=\"1.0\"?><sbml/>"), NetworkFormat::kSbmlQual);
  EXPECT_EQ(network_format("x.SIF", "Source Target Type\n"), NetworkFormat::kSif);
  EXPECT_EQ(network_format("dir.xml/x", "A -> B\n"), NetworkFormat::kSif);
  EXPECT_EQ(network_format("x.topo", "A B 1\n"), NetworkFormat::kTopology);
}

}  // namespace
