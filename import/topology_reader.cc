/*
 * Reads a topology file: a header, then lines of exactly three fields, each giving one link. The
 * header flag splits the loop in two phases, and until it is set the first line that is neither
 * blank nor a comment must be the header. The first line that does not fit ends the import with a
 * refusal, so a network without one has at least one link.
 */
#include "import/topology_reader.h"

#include <cctype>
#include <vector>

#include "import/line_fields.h"
#include "import/source_text.h"

namespace {

bool same_word(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  // Both words must end together, or "Sour" would match "Source".
  return i == a.size() && b[i] == '\0';
}

bool is_header(const std::vector<std::string>& fields) {
  return fields.size() == 3 && same_word(fields[0], "Source") && same_word(fields[1], "Target") &&
         same_word(fields[2], "Type");
}

}  // namespace

ImportRead read_topology(const std::string& text, const std::string& shown) {
  ImportRead read;
  read.network.format = "topology";
  const auto refuse_at = [&](std::size_t line, const std::string& why) {
    read.refused = import_refusal(shown + ", line " + std::to_string(line) + ": " + why +
                                  "; nothing written.");
    return read;
  };
  const std::vector<std::string> lines = source_lines(text);
  bool header = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t line = i + 1;
    if (is_blank_or_comment(lines[i])) continue;
    const std::vector<std::string> fields = line_fields(lines[i]);
    if (!header) {
      if (!is_header(fields))
        return refuse_at(line, "the header \"Source Target Type\" is missing (the line reads " +
                                   quoted_from_file(lines[i]) +
                                   "); a topology file begins with it, one link a line after it");
      header = true;
      continue;
    }
    if (fields.size() != 3 || fields[0].empty() || fields[1].empty() || fields[2].empty()) {
      // Chooses the wording only: two fields, or an empty source or target, read as a link lacking
      // an end. Four fields, or an empty Type alone, do not.
      const bool one_end =
          fields.size() == 2 || (fields.size() == 3 && (fields[0].empty() || fields[1].empty()));
      return refuse_at(line, std::string(one_end ? "a link to nothing: " : "") + "the line " +
                                 quoted_from_file(lines[i]) +
                                 " is not one link \"Source Target Type\"");
    }
    bool activation;
    // The field is compared as text, so "01" or "+1" is refused rather than read as a number.
    if (fields[2] == "1") {
      activation = true;
    } else if (fields[2] == "2") {
      activation = false;
    } else {
      return refuse_at(line, "the Type " + quoted_from_file(fields[2]) +
                                 " is neither 1 (activation) nor 2 (inhibition)");
    }
    // Source and target are looked up in two statements because C++ leaves the order of a call's
    // arguments open, and that order numbers new nodes: "B A 2" as the first link gives B, then A.
    const std::size_t source = read.network.node(fields[0]);
    const std::size_t target = read.network.node(fields[1]);
    read.network.add_link(source, target, activation, line);
  }
  if (!header)
    return refuse_at(lines.size() + (lines.empty() ? 1 : 0),
                     std::string(lines.empty() ? "the file is empty" : "the file holds no line") +
                         ": a topology file begins with the header \"Source Target Type\"");
  if (read.network.links.empty())
    return refuse_at(lines.size(), "the file holds no link after its header");
  return read;
}
