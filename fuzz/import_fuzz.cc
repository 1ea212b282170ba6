/*
 * Takes a text through import, writing and reading back, and aborts when an accepted network does
 * not survive the round trip. Returning 0 early marks an ordinary refusal; after acceptance every
 * mismatch is a failure.
 */
#include "fuzz/import_fuzz.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "import/identifiers.h"
#include "import/input_writer.h"
#include "import/source_text.h"
#include "network/checks.h"
#include "network/reader.h"
#include "network/tables.h"

int fuzz_import(const std::uint8_t* data, std::size_t size, NetworkFormat format) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // What the file reader refuses before any reader sees it.
  if (first_binary_byte(text) != std::string::npos) return 0;
  const ImportRead read = read_network_text(text, format, "fuzz", DualSign::kBoth);
  if (read.refused) return 0;
  const ImportedNetwork& network = read.network;
  const std::vector<std::string> names = pelmarin_names(network);
  if (!name_fault(network, names).empty()) std::abort();
  {
    // The inner scope closes the stream, so the text is on file before load_network opens it.
    std::ofstream out("fuzz.inp", std::ios::trunc);
    out << imported_input_text(network, names, {"fuzz file", "fuzz.inp", 1});
  }
  // The tables are global and would otherwise still hold the previous input's network.
  reset_network_tables();
  if (load_network("fuzz.inp")) std::abort();
  if (check_input()) std::abort();
  // Equal sizes are settled first, so the loop can index both link lists with l.
  if (NODE_NAME != names || LINK_ENDS.size() != network.links.size()) std::abort();
  for (std::size_t l = 0; l < network.links.size(); ++l) {
    const ImportedLink& link = network.links[l];
    if (LINK_ENDS[l].source != names[link.source] || LINK_ENDS[l].target != names[link.target] ||
        LINK_ENDS[l].activation != link.activation)
      std::abort();
  }
  return 0;
}
