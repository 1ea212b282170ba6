/*
 * Finds the elementary circuits of the link tables by depth-first search and formats the result as
 * one line of text. find_circuits turns the links into lists of outgoing edges indexed by node
 * number, then searches from each node in turn. The searches share one step count and one census,
 * so reaching the bound in one of them ends the whole enumeration. circuits_line works only from a
 * finished census.
 */
#include "steadystate/circuits.h"

#include <cstddef>

#include "network/tables.h"

namespace {

constexpr std::size_t kShown = 3;
// A circuit through many nodes is cut to this many characters in the listing.
constexpr std::size_t kLongest = 60;

struct Edge {
  int target;
  bool inhibits;
};

// Depth-first from `start` through nodes after it in node order, so that every
// circuit is found once, from its first node.
class CircuitSearch {
 public:
  CircuitSearch(const std::vector<std::vector<Edge>>& out, std::int64_t bound)
      : out_(out), on_path_(out.size(), false), bound_(bound) {}

  void from(int start) {
    start_ = start;
    path_ = {start};
    signs_.clear();
    walk(start, 0);
  }
  CircuitCensus census;

 private:
  // `inhibitions` counts the inhibiting links from start_ to `node`; path_, signs_ and on_path_
  // describe the same path and are undone on the way back.
  void walk(int node, int inhibitions) {
    on_path_[node] = true;
    for (const Edge& edge : out_[node]) {
      // steps_ is not reset between starts and stays above the bound, so each caller up the
      // recursion also stops at its next edge.
      if (++steps_ > bound_) {
        census.complete = false;
        break;
      }
      const int parity = inhibitions + (edge.inhibits ? 1 : 0);
      if (edge.target == start_) {
        record(parity % 2 == 0, edge.inhibits);
      } else if (edge.target > start_ && !on_path_[edge.target]) {
        path_.push_back(edge.target);
        signs_.push_back(edge.inhibits ? '-' : '+');
        walk(edge.target, parity);
        path_.pop_back();
        signs_.pop_back();
      }
    }
    on_path_[node] = false;
  }

  void record(bool positive, bool last_inhibits) {
    std::vector<std::string>& shown = positive ? census.positive : census.negative;
    (positive ? census.positive_count : census.negative_count)++;
    // signs_ lacks the closing link, so it is empty only for a self-link.
    if (!positive && !signs_.empty()) census.long_negative = true;
    // the shortest few, in the order found among circuits of one length
    std::vector<std::size_t>& lengths = positive ? positive_lengths_ : negative_lengths_;
    const std::size_t length = path_.size();
    // `lengths` runs parallel to `shown` in ascending order, so its back is the longest kept. On a
    // tie the earlier circuit stays.
    if (shown.size() >= kShown && lengths.back() <= length) return;
    std::string text;
    for (std::size_t k = 0; k < path_.size(); ++k)
      text += NODE_NAME[path_[k]] + (k < signs_.size() ? signs_[k] : (last_inhibits ? '-' : '+'));
    text += NODE_NAME[start_];
    if (text.size() > kLongest) text = text.substr(0, kLongest - 3) + "...";
    // Insertion goes after equal lengths: with 2, 2, 3 kept, a new 2 enters at index 2 and the 3
    // is dropped.
    std::size_t at = 0;
    while (at < lengths.size() && lengths[at] <= length) ++at;
    shown.insert(shown.begin() + static_cast<std::ptrdiff_t>(at), text);
    lengths.insert(lengths.begin() + static_cast<std::ptrdiff_t>(at), length);
    if (shown.size() > kShown) {
      shown.pop_back();
      lengths.pop_back();
    }
  }
  std::vector<std::size_t> positive_lengths_, negative_lengths_;

  // Held by reference: the edge lists must outlive the search.
  const std::vector<std::vector<Edge>>& out_;
  std::vector<bool> on_path_;
  std::vector<int> path_;
  std::string signs_;
  int start_ = 0;
  std::int64_t steps_ = 0;
  const std::int64_t bound_;
};

std::string sign_part(const char* label, const std::vector<std::string>& shown, std::int64_t count,
                      bool complete) {
  std::string text = label;
  // A stopped search cannot rule a circuit out, hence "none found".
  if (count == 0) return text + (complete ? "none" : "none found");
  for (std::size_t k = 0; k < shown.size(); ++k) text += (k ? ", " : "") + shown[k];
  if (!complete)
    text += ", ... (at least " + std::to_string(count) + ")";
  else if (count > static_cast<std::int64_t>(shown.size()))
    text += ", ... (" + std::to_string(count) + " in all)";
  return text;
}

}  // namespace

CircuitCensus find_circuits(std::int64_t step_bound) {
  // The links as the equations use them: both ends declared nodes.
  std::vector<std::vector<Edge>> out(NODE_NAME.size());
  for (const LinkEnds& ends : LINK_ENDS) {
    const auto source = map_NODE_ID.find(ends.source), target = map_NODE_ID.find(ends.target);
    if (source == map_NODE_ID.end() || target == map_NODE_ID.end()) continue;
    // Parallel links stay separate edges, so each gives its own circuit.
    out[source->second].push_back({target->second, !ends.activation});
  }
  CircuitSearch search(out, step_bound);
  for (int start = 0; start < static_cast<int>(out.size()) && search.census.complete; ++start)
    search.from(start);
  return search.census;
}

std::string circuits_line(const CircuitCensus& census) {
  return sign_part("Positive circuits: ", census.positive, census.positive_count, census.complete) +
         sign_part("; negative circuits: ", census.negative, census.negative_count,
                   census.complete);
}
