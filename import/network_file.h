// Which reader a file to import needs, and reading it with that reader.
#pragma once

#include <string>

#include "import/imported_network.h"
#include "import/sbml_qual_reader.h"

enum class NetworkFormat { kTopology, kSif, kSbmlQual };

// By the extension first: .sif is SIF, .xml and .sbml are SBML; any other file is SBML when
// it begins with "<", SIF when its first line is a link of SIF, otherwise a topology file.
NetworkFormat network_format(const std::string& path, const std::string& text);

// Reads the file at `path` (named `shown` in the messages) with the reader its format needs.
ImportRead read_network_file(const std::string& path, const std::string& shown, DualSign dual);

// The same for a text already read: the fuzz targets and the tests start here.
ImportRead read_network_text(const std::string& text, NetworkFormat format,
                             const std::string& shown, DualSign dual);
