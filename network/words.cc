#include "network/words.h"

#include <sys/stat.h>

#include <fstream>
#include <locale>
#include <sstream>
#include <utility>

#include "network/refusal.h"
#include "network/sha256.h"

namespace {

const char kWarning[] = " !!!!!!!!!!!!!!!!!!!!   WARNING   !!!!!!!!!!!!!!!!!!!!  ";
const char kRoundWarningHead[] =
    " !!!!!!!!!!!!!!!!!!!!      WARNING, here DO NOT put spaces between ROUND parenthesis and "
    "all the arguments. Like that ";
const char kCommentStart[] = "#comment_start#";
const char kCommentEnd[] = "#comment_end#";

bool begins_with(const std::string& word, char c) { return !word.empty() && word.front() == c; }
bool ends_with(const std::string& word, char c) { return !word.empty() && word.back() == c; }

// The word at a position counted back from `from`, or "" before the first word.
const std::string& word_before(const std::vector<std::string>& words, std::size_t from,
                               std::size_t back) {
  static const std::string kNone;
  return back <= from ? words[from - back] : kNone;
}

std::string word_number(std::size_t position) { return "word " + std::to_string(position + 1); }

Refusal format_refusal(const std::string& what) {
  return {{"", "Error ! " + what, ""}, exit_status::kFormat};
}

Refusal brace_refusal(const std::string& word) {
  return {{"", "", kWarning, "",
           " Put spaces between parenthesis in the table file. Like that { X Y Z } !",
           " Error at this point " + word, ""},
          exit_status::kFormat};
}

Refusal bracket_refusal(const std::string& word) {
  return {{"", "", kWarning, "",
           " Put spaces between parenthesis in the table file. Like that [ X + Y  X + Z  Z - Y ] !",
           " Error at this point " + word, ""},
          exit_status::kFormat};
}

Refusal glued_sign_refusal(const std::string& word) {
  return {
      {"", "", kWarning, "",
       " Put spaces between SPECIES & +/- in the table file. Like that [ X + Y  X + Z  Z - Y ] !",
       " Error at this point " + word, ""},
      exit_status::kFormat};
}

Refusal node_group_refusal(const std::string& node) {
  return {{"", "", std::string(kRoundWarningHead) + "(beta_A[0.001:2:0.001];delta_A[1:2:1]) !",
           "Error in node " + node, ""},
          exit_status::kFormat};
}

Refusal link_group_refusal(const std::vector<std::string>& words, std::size_t group) {
  return {{"", "",
           std::string(kRoundWarningHead) +
               "(alpha_AaB[1:2:1];beta_AaB[0.001:2:0.001];delta_AaB[1:2:1];"
               "gamma_AaB[1:2:1];eta_AaB[1:2:1]) !",
           "Error in reaction " + word_before(words, group, 3) + " " +
               word_before(words, group, 2) + " " + word_before(words, group, 1) + " ",
           ""},
          exit_status::kFormat};
}

// Walks the content of the block opened at `open`, calling visit(q) for every
// word in order, and stops after the word followed by `closing` or at the
// first refusal, of the block or of `visit`. Blocks do not nest, so every word
// is walked at most once per pass.
template <typename Visit>
Refused walk_block(const std::vector<std::string>& words, std::size_t open, const char* closing,
                   const char* kind, Visit visit) {
  const std::string where = "The " + std::string(kind) + " block opened at " + word_number(open);
  const std::string unclosed = where + " has no separate closing word \"" + closing + "\".";
  if (open + 1 >= words.size()) return format_refusal(unclosed);
  if (words[open + 1] == closing) return format_refusal(where + " is empty.");
  for (std::size_t q = open + 1;; ++q) {
    if (words[q] == "{" || words[q] == "[")
      return format_refusal(where + " holds the opening word \"" + words[q] +
                            "\" of another block at " + word_number(q) + ".");
    if (Refused refused = visit(q)) return refused;
    if (q + 1 >= words.size()) return format_refusal(unclosed);
    if (words[q + 1] == closing) return std::nullopt;
  }
}

Refused walk_node_block(const std::vector<std::string>& words, std::size_t open,
                        std::vector<BlockWord>& content) {
  return walk_block(words, open, "}", "node", [&](std::size_t q) -> Refused {
    if (begins_with(words[q], '(') && !ends_with(words[q], ')'))
      return node_group_refusal(words[q - 1]);
    content.push_back({words[q], q});
    return std::nullopt;
  });
}

Refused check_reaction_signs(const std::vector<std::string>& words, std::size_t open) {
  return walk_block(words, open, "]", "reaction", [&](std::size_t q) -> Refused {
    const std::string& word = words[q];
    if (word.size() > 1 && word.find_first_of("+-") != std::string::npos)
      return glued_sign_refusal(word);
    return std::nullopt;
  });
}

Refused walk_reaction_block(const std::vector<std::string>& words, std::size_t open,
                            std::vector<BlockWord>& content) {
  return walk_block(words, open, "]", "reaction", [&](std::size_t q) -> Refused {
    if (begins_with(words[q], '(') && !ends_with(words[q], ')'))
      return link_group_refusal(words, q);
    content.push_back({words[q], q});
    return std::nullopt;
  });
}

// Replaces the comment opened at `start` by empty words, its end marker
// included, and gives its words joined by one blank.
Refused blank_comment(std::vector<std::string>& words, std::size_t start, std::string& text) {
  std::size_t end = start + 1;
  while (end < words.size() && words[end] != kCommentEnd) ++end;
  if (end >= words.size())
    return format_refusal("The comment opened at " + word_number(start) + " (\"" + kCommentStart +
                          "\") has no \"" + kCommentEnd + "\" after it.");
  for (std::size_t q = start + 1; q < end; ++q) text += (text.empty() ? "" : " ") + words[q];
  for (std::size_t q = start; q <= end; ++q) words[q].clear();
  return std::nullopt;
}

// Reads the count as an int stream does: sign and leading digits, 0 without a number.
// Read wider than the count is kept, so that a count beyond the int range is
// refused instead of turning into the largest int.
long long read_cpu_count(const std::string& word) {
  std::istringstream in(word);
  in.imbue(std::locale::classic());
  long long count = 0;
  in >> count;
  return count == 0 ? 1 : count;
}

}  // namespace

namespace {

// The white space of a stream's >> in the classic locale.
bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The words of a file read a piece at a time, a word cut by a piece's end carried into the next.
class WordSplitter {
 public:
  explicit WordSplitter(std::vector<std::string>* words) : words_(words) {}
  void add(const char* data, std::size_t size) {
    for (std::size_t at = 0; at < size;) {
      if (blank(data[at])) {
        end_word();
        ++at;
        continue;
      }
      const std::size_t begin = at;
      while (at < size && !blank(data[at])) ++at;
      word_.append(data + begin, at - begin);
    }
  }
  void end_word() {
    if (word_.empty()) return;
    if (words_ != nullptr) words_->push_back(std::move(word_));
    ++count_;
    word_.clear();
  }
  std::size_t count() const { return count_; }

 private:
  std::vector<std::string>* words_;  // none: only counted
  std::string word_;
  std::size_t count_ = 0;
};

// Feeds the file's bytes to `take` a piece at a time; false when a read failed.
template <typename Take>
bool read_pieces(std::ifstream& in, Take take) {
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
    take(buffer, static_cast<std::size_t>(in.gcount()));
  return !in.bad();
}

}  // namespace

Refused read_input_words(const std::string& path, std::vector<std::string>& words,
                         std::string& digest) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return Refusal{{"", "Error ! The input file \"" + path + "\" cannot be opened.", ""},
                   exit_status::kUnreadableFile};
  const std::size_t first = words.size();
  // Counted first, so that the list is allocated once: grown by doubling, a list of millions of
  // words would hold its old and its new storage at once. A pipe is read once only.
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
    std::ifstream counting(path, std::ios::binary);
    WordSplitter counter(nullptr);
    read_pieces(counting, [&](const char* data, std::size_t size) { counter.add(data, size); });
    counter.end_word();
    words.reserve(first + counter.count());
  }
  // The words and the digest of the same bytes, read once: the tables are those of these bytes,
  // whatever the file holds by the time the run starts.
  Sha256 bytes;
  WordSplitter splitter(&words);
  bool at_start = true, marked = false;
  const bool read = read_pieces(in, [&](const char* data, std::size_t size) {
    if (at_start) marked = size >= 3 && std::string(data, 3) == "\xEF\xBB\xBF";
    at_start = false;
    bytes.add(data, size);
    splitter.add(data, size);
  });
  if (!read)
    return Refusal{{"", "Error ! The input file \"" + path + "\" cannot be read.", ""},
                   exit_status::kUnreadableFile};
  splitter.end_word();
  digest = bytes.hex();
  // A byte-order mark that an editor wrote before the first word belongs to no word.
  if (marked && words.size() > first) {
    words[first].erase(0, 3);
    if (words[first].empty()) words.erase(words.begin() + first);
  }
  return std::nullopt;
}

std::size_t line_of_word(const std::string& path, std::size_t position) {
  std::ifstream in(path, std::ios::binary);
  // A byte-order mark before the first word belongs to no word (read_input_words).
  if (in.peek() == 0xEF) {
    char mark[3] = {};
    if (!in.read(mark, 3) || std::string(mark, 3) != "\xEF\xBB\xBF") in.seekg(0);
  }
  std::size_t line = 1, word = 0;
  bool inside = false;
  for (char c; in.get(c);) {
    const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    if (blank && inside) ++word;
    if (!blank && !inside && word == position) return line;
    inside = !blank;
    if (c == '\n') ++line;
  }
  return 0;
}

Refused scan_input_words(std::vector<std::string> words, ScannedInput& scanned) {
  for (std::size_t p = 0; p < words.size(); ++p) {
    const std::string& word = words[p];  // emptied in place when a comment starts here
    if (word.size() > 1 && (begins_with(word, '{') || ends_with(word, '}')))
      return brace_refusal(word);
    if (word == "{") {
      scanned.node_blocks.emplace_back();
      if (Refused refused = walk_node_block(words, p, scanned.node_blocks.back())) return refused;
    }
    if (word.size() > 1 && (begins_with(word, '[') || ends_with(word, ']')))
      return bracket_refusal(word);
    if (word == "[")
      if (Refused refused = check_reaction_signs(words, p)) return refused;
    if (word == kCommentStart) {
      scanned.comments.emplace_back();
      if (Refused refused = blank_comment(words, p, scanned.comments.back())) return refused;
    }
    if (word == "[") {
      scanned.reaction_blocks.emplace_back();
      if (Refused refused = walk_reaction_block(words, p, scanned.reaction_blocks.back()))
        return refused;
    }
    if (word == "CPUs") {
      if (p + 1 >= words.size())
        return format_refusal("The file ends with \"CPUs\": give the CPU count as \"CPUs = n\".");
      if (words[p + 1] == "=") {
        if (p + 2 >= words.size())
          return format_refusal("The file ends with \"CPUs =\": the CPU count is missing.");
        scanned.cpus = read_cpu_count(words[p + 2]);
      }
    }
  }
  return std::nullopt;
}
