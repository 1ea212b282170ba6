/*
 * Loads a file into memory and cuts it into lines for the readers. read_source_text checks in
 * order that the file opens, reads without error, stays within the size bound and holds no binary
 * byte, and the first check that fails sets refused. source_lines works on text alone and keeps
 * empty lines, so an index plus one is the line number in the file.
 */
#include "import/source_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "import/imported_network.h"
#include "network/exit_status.h"

namespace {

// Counts the line ends before the position; a line end at the position itself still belongs to its
// line.
std::size_t line_of(const std::string& text, std::size_t position) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < position && i < text.size(); ++i)
    if (text[i] == '\n') ++line;
  return line;
}

// TAB, line end, carriage return and form feed are text; the other control bytes are not.
bool is_binary_byte(unsigned char c) {
  // Bytes from 0x80 up pass, so UTF-8 names and a byte order mark are text.
  return (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') || c == 0x7f;
}

}  // namespace

SourceText read_source_text(const std::string& path, const std::string& shown) {
  SourceText source;
  // Cleared so that an old error is not reported; if opening fails without setting errno, ENOENT
  // stands in.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    source.refused =
        Refusal{{"",
                 "Error ! The file " + shown + " cannot be opened (" +
                     std::strerror(errno != 0 ? errno : ENOENT) + "): nothing written.",
                 ""},
                exit_status::kUnreadableFile};
    return source;
  }
  // One byte beyond the bound shows that the file passes it; a pipe has no size to ask.
  std::string& text = source.text;
  errno = 0;
  char block[1 << 16];
  // The size is tested first, so nothing more is read once the bound is passed. A short last block
  // makes read fail: of 70000 bytes the loop appends 65536, and gcount below gives the other 4464.
  while (text.size() <= kLargestImportedFile && in.read(block, sizeof block))
    text.append(block, sizeof block);
  // The size test matters here: after a loop ended by the bound, gcount still counts a block that
  // is already appended.
  if (!in.bad() && text.size() <= kLargestImportedFile)
    text.append(block, static_cast<std::size_t>(in.gcount()));
  if (in.bad()) {
    source.refused = Refusal{{"",
                              "Error ! The file " + shown + " cannot be read (" +
                                  std::strerror(errno != 0 ? errno : EIO) + "): nothing written.",
                              ""},
                             exit_status::kUnreadableFile};
    return source;
  }
  if (text.size() > kLargestImportedFile) {
    source.refused = import_refusal(
        shown + ", line " + std::to_string(line_of(text, kLargestImportedFile)) +
        ": the file goes on beyond " + std::to_string(kLargestImportedFile >> 20) +
        " MB, more than any network Pelmarin can screen (its parameter names must fit into "
        "131071 characters): nothing written.");
    return source;
  }
  const std::size_t i = first_binary_byte(text);
  if (i != std::string::npos) {
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02x", static_cast<unsigned char>(text[i]));
    source.refused =
        import_refusal(shown + ", line " + std::to_string(line_of(text, i)) + ": the byte " + byte +
                       " is no text: the file is no network file (binary?); "
                       "nothing written.");
    return source;
  }
  return source;
}

std::size_t first_binary_byte(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (is_binary_byte(static_cast<unsigned char>(text[i]))) return i;
  return std::string::npos;
}

std::vector<std::string> source_lines(const std::string& text) {
  std::vector<std::string> lines;
  // A text shorter than three bytes compares unequal, so no length test is needed.
  std::size_t at = text.compare(0, 3, "\xef\xbb\xbf") == 0 ? 3 : 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::size_t stop = end;
    // The test against at keeps an empty line from looking back into the line before it.
    if (stop > at && text[stop - 1] == '\r') --stop;
    lines.push_back(text.substr(at, stop - at));
    at = end + 1;
  }
  return lines;
}
