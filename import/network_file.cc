/*
 * Picks a reader for a network file and runs it. The path's extension is tried first and the text
 * is examined only when that does not settle the format. Reading from a path loads the text once,
 * uses it for both the choice and the reader, and passes a refused load on without trying to
 * detect a format.
 */
#include "import/network_file.h"

#include <cctype>
#include <vector>

#include "import/line_fields.h"
#include "import/sif_reader.h"
#include "import/source_text.h"
#include "import/topology_reader.h"

namespace {

std::string lower_extension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a directory: "run.d/net" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string extension = path.substr(dot);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

}  // namespace

NetworkFormat network_format(const std::string& path, const std::string& text) {
  const std::string extension = lower_extension(path);
  if (extension == ".sif") return NetworkFormat::kSif;
  if (extension == ".xml" || extension == ".sbml") return NetworkFormat::kSbmlQual;
  const std::size_t first = text.find_first_not_of(" \t\r\n\f\v");
  if (first != std::string::npos && text[first] == '<') return NetworkFormat::kSbmlQual;
  // Only the first line with content decides, since the loop returns there. The field count is
  // tested before fields[1] is read, as a line may have a single field.
  for (const std::string& line : source_lines(text)) {
    if (is_blank_or_comment(line)) continue;
    const std::vector<std::string> fields = line_fields(line);
    return fields.size() >= 3 && sif_relationship(fields[1]) >= 0 ? NetworkFormat::kSif
                                                                  : NetworkFormat::kTopology;
  }
  // Reached when the text is empty or holds nothing but blank and comment lines.
  return NetworkFormat::kTopology;
}

ImportRead read_network_text(const std::string& text, NetworkFormat format,
                             const std::string& shown, DualSign dual) {
  switch (format) {
    case NetworkFormat::kSif:
      return read_sif(text, shown);
    case NetworkFormat::kSbmlQual:
      return read_sbml_qual(text, shown, dual);
    case NetworkFormat::kTopology:
      break;
  }
  return read_topology(text, shown);
}

ImportRead read_network_file(const std::string& path, const std::string& shown, DualSign dual) {
  SourceText source = read_source_text(path, shown);
  if (source.refused) {
    ImportRead read;
    read.refused = source.refused;
    return read;
  }
  return read_network_text(source.text, network_format(path, source.text), shown, dual);
}
