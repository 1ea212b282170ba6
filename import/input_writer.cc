/*
 * Turns an imported network into the text of an input file by filling the named places of one
 * template. Small helpers each build the lines for one place, and imported_input_text joins them
 * with the title, the origin and the CPU count. The ranges written on the nodes and links come
 * from the same constants and functions that the grid size is computed from, so the comment's
 * count and the file's body agree. Text taken from file names and original node names passes
 * through comment_word before it enters a comment.
 */
#include "import/input_writer.h"

#include <cmath>
#include <cstdio>

#include "import/default_ranges.h"
#include "network/expand.h"

namespace {

// The fixed part; every "@name@" is filled below. The comments' texts are one line each, as
// the reader joins a comment's words by blanks anyway.
const char kTemplate[] = R"(#comment_start#
@title@
#comment_end#

#comment_start#
@origin@
@names@
Default ranges (to be set to what is known of the system): the basal production beta and the decay constant delta 0.1 and 1, a decade; the scaling factor alpha 1, every link's term at its own height; the threshold gamma of a link a tenth, once and ten times its source's scale, 1 + the number of links that activate the source; the Hill coefficient eta 1, 2 and 4.
@grid@
@notes@
#comment_end#

#comment_start# 		 NODES 		 #comment_end#
{
@nodes@
}

#comment_start# 		 REACTIONS 		 #comment_end#
[
@links@
]

#comment_start# 		 Number of CPU cores to be used 	 #comment_end#
CPUs = @cpus@
)";

// The notes kept in the comment: the first ones say what the rest say.
constexpr std::size_t kNotesShown = 20;

std::string base_name(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Compares by position, so names must follow the order of network.nodes. The heading is put in
// front only once a changed name has been found; with none, the result is empty.
std::string name_lines(const ImportedNetwork& network, const std::vector<std::string>& names) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] != network.nodes[i])
      lines.push_back("Node " + comment_word(network.nodes[i]) + " of the file is " + names[i] +
                      " here.");
  if (lines.empty()) return "";
  lines.insert(lines.begin(),
               "Names changed to fit Pelmarin's names (ASCII letters, digits and underscores, "
               "not reserved, every parameter name once):");
  return join(lines);
}

// The comparison is made on logarithms, because the count itself can be too large for a double. A
// chain of 4 nodes and 3 links has 4^4 x 9^3 = 186624 conditions and gets the short sentence; 5
// nodes and 4 links have 6718464, above the limit. That network varies 5 x 2 + 4 x 2 = 18 factors,
// so the suggested sample is 1024 x 20 = 20480 conditions.
std::string grid_line(const ImportedNetwork& network, const ImportedInputFile& file) {
  const GridSize grid = default_grid_size(network);
  if (grid.log10 <= std::log10(kLargestSuggestedGrid))
    return "The grid of these ranges holds " + grid.text + " conditions.";
  return "The grid of these ranges holds " + grid.text +
         " conditions, too many to screen them all: screen a sample of them, for example with "
         "Pelmarin --sample " +
         std::to_string(kSuggestedSample) + " " + comment_word(file.input_name) + " (" +
         std::to_string(kSuggestedSample * (default_factor_count(network) + 2)) +
         " conditions), or keep more parameters constant (start = stop) until the grid is small "
         "enough.";
}

// The full stop is added here, so a note must come without one. With 23 notes, 20 are written and
// the last line counts the other 3.
std::string note_lines(const ImportedNetwork& network) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < network.notes.size() && i < kNotesShown; ++i)
    lines.push_back("Note: " + network.notes[i] + ".");
  if (network.notes.size() > kNotesShown)
    lines.push_back("And " + std::to_string(network.notes.size() - kNotesShown) +
                    " more lines that repeat a link.");
  return join(lines);
}

std::string node_lines(const std::vector<std::string>& names) {
  std::vector<std::string> lines;
  const std::string group =
      "(" + range_text("beta", kDefaultBasal) + ";" + range_text("delta", kDefaultDecay) + ")";
  for (const std::string& name : names) lines.push_back(name + " " + group);
  return join(lines);
}

// Only gamma differs from link to link, through the scale of the source. If nothing activates A,
// its activation of B reads "A + B (alpha[1:2:1];gamma[0.1:10:10];eta[1:2:4])".
std::string link_lines(const ImportedNetwork& network, const std::vector<std::string>& names) {
  const std::vector<double> scales = threshold_scales(network);
  std::vector<std::string> lines;
  for (const ImportedLink& link : network.links)
    lines.push_back(names[link.source] + (link.activation ? " + " : " - ") + names[link.target] +
                    " (" + range_text("alpha", kDefaultScaling) + ";" +
                    range_text("gamma", threshold_range(scales[link.source])) + ";" +
                    range_text("eta", kDefaultHill) + ")");
  return join(lines);
}

}  // namespace

std::string comment_word(const std::string& text) {
  std::string word = "\"";
  for (unsigned char c : text) {
    // Escaping the backslash too keeps the word unambiguous: a \x in the result always begins an
    // escape. The name IL 6 becomes "IL\x206", while bytes above 0x7f, such as those of UTF-8
    // letters, pass unchanged.
    if (c <= 0x20 || c == 0x7f || c == '"' || c == '\\') {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      word += escaped;
    } else {
      word += static_cast<char>(c);
    }
  }
  return word + "\"";
}

std::string imported_input_text(const ImportedNetwork& network,
                                const std::vector<std::string>& names,
                                const ImportedInputFile& file) {
  const std::string source = comment_word(base_name(file.source_name));
  return expand(
      kTemplate,
      {{"title", "Network of " + source + " (" + network.format + "): " +
                     counted(names.size(), "node") + ", " + counted(network.links.size(), "link")},
       {"origin", "Imported by Pelmarin --import from " + comment_word(file.source_name) + " (" +
                      network.format + "), in the order of the file."},
       {"names", name_lines(network, names)},
       {"grid", grid_line(network, file)},
       {"notes", note_lines(network)},
       {"nodes", node_lines(names)},
       {"links", link_lines(network, names)},
       {"cpus", std::to_string(file.cpus)}});
}
