/*
 * Reads SIF line by line into a network, stopping at the first line it cannot take. A line is
 * split into fields, its second field is judged by sif_relationship, and each field after that
 * becomes the target of a link from the first. Nodes are added as they are met, so their order is
 * that of first mention.
 */
#include "import/sif_reader.h"

#include <cctype>
#include <vector>

#include "import/line_fields.h"
#include "import/source_text.h"

namespace {

std::string lower_case(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // tolower is undefined for a negative char, hence the cast for bytes beyond ASCII.
  return text;
}

}  // namespace

int sif_relationship(const std::string& word) {
  const std::string lower = lower_case(word);
  if (lower == "activates" || lower == "->" || lower == "+") return 1;
  if (lower == "inhibits" || lower == "-|" || lower == "-") return 0;
  return -1;
}

ImportRead read_sif(const std::string& text, const std::string& shown) {
  ImportRead read;
  read.network.format = "SIF";
  const auto refuse_at = [&](std::size_t line, const std::string& why) {
    read.refused = import_refusal(shown + ", line " + std::to_string(line) + ": " + why +
                                  "; nothing written.");
    return read;
  };
  const std::vector<std::string> lines = source_lines(text);
  if (lines.empty())
    return refuse_at(1, "the file is empty: a SIF file holds one link a line (A activates B)");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Blank and comment lines are skipped but still counted, so the number matches the file.
    const std::size_t line = i + 1;
    if (is_blank_or_comment(lines[i])) continue;
    const std::vector<std::string> fields = line_fields(lines[i]);
    if (fields[0].empty())
      return refuse_at(line, "the line " + quoted_from_file(lines[i]) + " names no source node");
    if (fields.size() == 1) {
      read.network.node(fields[0]);
      continue;
    }
    // Judged before the targets are counted: "A B" is refused for its relationship, "A ->" for its
    // missing target.
    const int activation = sif_relationship(fields[1]);
    if (activation < 0) {
      // Only adds a hint to the refusal, for a topology file that was named .sif.
      const bool topology_header = fields.size() == 3 && lower_case(fields[0]) == "source" &&
                                   lower_case(fields[1]) == "target";
      return refuse_at(line, "the relationship " + quoted_from_file(fields[1]) +
                                 " is neither an activation (activates, ->, +) nor an "
                                 "inhibition (inhibits, -|, -)" +
                                 (topology_header ? " (the line is a topology file's header: "
                                                    "name the file .topo, not .sif)"
                                                  : ""));
    }
    if (fields.size() == 2)
      return refuse_at(line, "a link to nothing: " + quoted_from_file(fields[0]) + " " + fields[1] +
                                 " names no target node");
    const std::size_t source = read.network.node(fields[0]);
    // "A -> B C" has targets in fields 2 and 3 and gives A -> B and A -> C, both with this line's
    // number.
    for (std::size_t t = 2; t < fields.size(); ++t) {
      if (fields[t].empty())
        return refuse_at(line,
                         "a link to nothing: an empty target name (two TABs in a row, "
                         "or one at the line's end)");
      read.network.add_link(source, read.network.node(fields[t]), activation == 1, line);
    }
  }
  // A file of lone nodes or comments ends here; the refusal names its last line.
  if (read.network.links.empty())
    return refuse_at(lines.size(), "the file holds no link (A activates B)");
  return read;
}
