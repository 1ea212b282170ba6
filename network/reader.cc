/*
 * Turns the input file into the network tables in stages: words, blocks, names paired with their
 * groups, parsed parameters, and last the registered nodes and links. Each check returns a Refused
 * that is empty on success, and load_network hands the first one that is set straight back, so the
 * order of the stages decides which fault is reported. The listing takes nothing from these
 * stages; it reads the shared tables, and so must run after a load.
 */
#include "network/reader.h"

#include <cstddef>
#include <iostream>
#include <limits>
#include <set>
#include <vector>

#include "network/format.h"
#include "network/groups.h"
#include "network/message_text.h"
#include "network/names.h"
#include "network/refusal.h"
#include "network/registry.h"
#include "network/tables.h"
#include "network/words.h"

namespace {

// The model gives every node a basal level and a decay constant, every link a
// scaling factor, an affinity and a Hill coefficient, and every range a start,
// step and stop; all later steps read those positions.
constexpr std::size_t kNodeParameters = 2;
constexpr std::size_t kLinkParameters = 3;
constexpr std::size_t kRangeNumbers = 3;

// Puts the rule tested by is_plain_name into words for the user; a change to one needs the same
// change in the other.
const char kNameForm[] =
    "names are ASCII letters, digits and underscores, beginning with a letter or an underscore.";

struct NodeEntry {
  std::string name;
  std::string group;
};

// One reaction as written, its group still unparsed. pair_reactions lets only "+" or "-" into
// sign, so a comparison with "+" is enough to tell the two kinds apart.
struct ReactionEntry {
  std::string source;
  std::string sign;
  std::string target;
  std::string group;
};

// Looks only at the first character: "(abc" counts as a group here and is refused later by
// parse_parameter_group for its missing ")". The test for an empty word must come first, since
// front() on an empty string is undefined.
bool is_group(const std::string& word) { return !word.empty() && word.front() == '('; }

Refusal refusal_with(const std::string& what, int exit_value) {
  return {{"", "Error ! " + what, ""}, exit_value};
}

// Goes through all node blocks before any pairing, so a bad name is reported ahead of a missing
// group. Names inside the groups are checked later, by parse_owner_group.
Refused check_node_names(const ScannedInput& scanned) {
  for (const auto& block : scanned.node_blocks)
    for (const BlockWord& item : block)
      if (!is_group(item.word) && !is_plain_name(item.word))
        return refusal_with(
            "The node name \"" + cut_for_message(item.word) + "\" is not allowed: " + kNameForm,
            exit_status::kName);
  return std::nullopt;
}

// Every node block is a sequence of node name, parameter group, node name, ...
Refused pair_nodes(const ScannedInput& scanned, std::vector<NodeEntry>& nodes) {
  for (const auto& block : scanned.node_blocks) {
    // q stands on a name and q + 1 on its group. For the three words A (..) B, q = 0 stores A; at
    // q = 2 the test 3 >= 3 refuses B before block[3] is read.
    for (std::size_t q = 0; q < block.size(); q += 2) {
      if (is_group(block[q].word))
        return refusal_with("The parameter group " + block[q].word + " belongs to no node.",
                            exit_status::kFormat);
      if (q + 1 >= block.size() || !is_group(block[q + 1].word))
        return refusal_with("The node " + block[q].word + " has no parameter group.",
                            exit_status::kFormat);
      nodes.push_back({block[q].word, block[q + 1].word});
    }
  }
  return std::nullopt;
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// Every reaction block is a sequence of source, sign, target, parameter group, ...
Refused pair_reactions(const ScannedInput& scanned, std::vector<ReactionEntry>& reactions) {
  for (const auto& block : scanned.reaction_blocks) {
    // Starts empty for each block, so a reaction cannot begin in one block and end in the next.
    std::vector<std::string> pending;
    for (const BlockWord& item : block) {
      if (!is_group(item.word)) {
        // A fourth word in a row means that a group was left out: in A + B C - D (..) the word C
        // ends up here.
        if (pending.size() == 3)
          return refusal_with("The reaction " + joined(pending) + " has no parameter group.",
                              exit_status::kFormat);
        pending.push_back(item.word);
        continue;
      }
      if (pending.empty())
        return refusal_with("The parameter group " + item.word + " belongs to no reaction.",
                            exit_status::kFormat);
      // The size must be tested first: with one word pending there is no pending[1].
      if (pending.size() < 3 || (pending[1] != "+" && pending[1] != "-"))
        return refusal_with("The words \"" + joined(pending) + "\" before the parameter group " +
                                item.word + " are no reaction: write source, + or -, target.",
                            exit_status::kFormat);
      reactions.push_back({pending[0], pending[1], pending[2], item.word});
      pending.clear();
    }
    if (pending.size() == 3)
      return refusal_with("The reaction " + joined(pending) + " has no parameter group.",
                          exit_status::kFormat);
    // One or two words are left over here, such as A +, since three were handled just above.
    if (!pending.empty())
      return refusal_with("The words \"" + joined(pending) +
                              "\" at the end of a reaction block are no reaction with its group.",
                          exit_status::kFormat);
  }
  return std::nullopt;
}

// Parses the group of one node or reaction and checks its parameter names.
Refused parse_owner_group(const std::string& group, const std::string& owner,
                          std::vector<GroupParameter>& parameters) {
  // A well-formed group holds at least one parameter, as "()" is refused for want of a range. The
  // exact number is left to check_shape.
  ParsedGroup parsed = parse_parameter_group(group);
  if (!parsed.fault.empty())
    return refusal_with(
        "The parameter group " + group + " of " + owner + " is malformed: " + parsed.fault + ".",
        exit_status::kFormat);
  for (const GroupParameter& parameter : parsed.parameters)
    if (!is_plain_name(parameter.name))
      return refusal_with("The parameter name \"" + cut_for_message(parameter.name) + "\" of " +
                              cut_for_message(owner) + " is not allowed: " + kNameForm,
                          exit_status::kName);
  // Assigned only after both checks, so a refusal leaves the caller's vector as it was.
  parameters = parsed.parameters;
  return std::nullopt;
}

// Checks counts, not values: the range [1:1:5] passes with three numbers, [1:5] is refused with
// two. The roles only serve the message.
Refused check_shape(const std::vector<GroupParameter>& parameters, std::size_t expected,
                    const std::string& owner_kind, const std::string& owner_name,
                    const char* roles) {
  if (parameters.size() != expected)
    return refusal_with("The " + owner_kind + " " + owner_name + " has " +
                            std::to_string(parameters.size()) + " parameters; a " + owner_kind +
                            " takes exactly " + std::to_string(expected) + " (" + roles + ").",
                        exit_status::kShape);
  for (const GroupParameter& parameter : parameters)
    // A fourth number would be dropped without a word.
    if (parameter.range.size() != kRangeNumbers)
      return refusal_with("The parameter " + parameter.name + "_" + owner_name + " has " +
                              std::to_string(parameter.range.size()) +
                              " numbers; a range takes start:step:stop.",
                          exit_status::kShape);
  return std::nullopt;
}

void print_parameter_lines(std::ostream& out, const std::vector<std::string>& names,
                           const std::vector<std::vector<double>>& ranges) {
  // Stops at the shorter list, so a name without a range is left out instead of reading past the
  // end of ranges.
  for (std::size_t j = 0; j < names.size() && j < ranges.size(); ++j) {
    out << " " << cut_for_message(names[j]);
    for (double number : ranges[j]) out << " " << format_double(number);
    out << std::endl;
  }
}

}  // namespace

int reading1(std::string input_path) {
  read_network(input_path);
  print_network_listing(std::cout);
  return 0;
}

void read_network(const std::string& input_path) {
  if (Refused refused = load_network(input_path)) refuse(*refused);
}

Refused load_network(const std::string& input_path) {
  std::vector<std::string> words;
  if (Refused refused = read_input_words(input_path, words)) return refused;
  ScannedInput scanned;
  if (Refused refused = scan_input_words(std::move(words), scanned)) return refused;

  if (Refused refused = check_node_names(scanned)) return refused;
  std::vector<NodeEntry> nodes;
  if (Refused refused = pair_nodes(scanned, nodes)) return refused;
  std::vector<ReactionEntry> reactions;
  if (Refused refused = pair_reactions(scanned, reactions)) return refused;
  if (nodes.empty())
    return refusal_with("The input file declares no node in \"{ }\".", exit_status::kFormat);
  // Counts reactions as written, including those dropped further down, so links can still end up
  // empty.
  if (reactions.empty())
    return refusal_with("The input file holds no reaction in \"[ ]\".", exit_status::kFormat);

  std::vector<std::vector<GroupParameter>> node_parameters;
  std::set<std::string> declared;
  for (const NodeEntry& node : nodes) {
    // Adds one entry per node, so that node_parameters[k] belongs to nodes[k] when the nodes are
    // registered.
    node_parameters.emplace_back();
    if (Refused refused =
            parse_owner_group(node.group, "node " + node.name, node_parameters.back()))
      return refused;
    if (Refused refused = check_shape(node_parameters.back(), kNodeParameters, "node", node.name,
                                      "basal level, decay constant"))
      return refused;
    declared.insert(node.name);
  }
  // A reaction that touches an undeclared species is dropped with its group;
  // its group must still be well-formed.
  std::vector<ReactionEntry> links;
  std::vector<std::vector<GroupParameter>> link_parameters;
  for (const ReactionEntry& reaction : reactions) {
    const std::string owner =
        "reaction " + reaction.source + " " + reaction.sign + " " + reaction.target;
    std::vector<GroupParameter> parameters;
    if (Refused refused = parse_owner_group(reaction.group, owner, parameters)) return refused;
    // Stands before check_shape, so a dropped reaction may have any number of parameters. The ends
    // of a kept link need no name check of their own: a name found in declared has already passed
    // check_node_names.
    if (declared.count(reaction.source) == 0 || declared.count(reaction.target) == 0) continue;
    if (Refused refused =
            check_shape(parameters, kLinkParameters, "link",
                        link_name(reaction.source, reaction.sign == "+", reaction.target),
                        "scaling factor, affinity, Hill coefficient"))
      return refused;
    // Both lists grow together and skip the same reactions, so one index serves both when
    // registering.
    links.push_back(reaction);
    link_parameters.push_back(parameters);
  }
  // A negative count would split the screen into no block at all.
  if (scanned.cpus && *scanned.cpus < 0)
    return refusal_with("The CPU count " + std::to_string(*scanned.cpus) +
                            " is negative: give \"CPUs = n\" with n at least 1.",
                        exit_status::kNegativeCPUs);
  // mpirun counts its processes in an int.
  const long long most_cpus = std::numeric_limits<int>::max();
  // Compared before the value is narrowed: with a 32-bit int, 2147483647 passes and 2147483648 is
  // refused.
  if (scanned.cpus && *scanned.cpus > most_cpus)
    return refusal_with(
        "The CPU count " + std::to_string(*scanned.cpus) +
            " is beyond what a launch can start: give \"CPUs = n\" with n at most " +
            std::to_string(most_cpus) + ".",
        exit_status::kNegativeCPUs);

  for (std::size_t k = 0; k < nodes.size(); ++k) register_node(nodes[k].name, node_parameters[k]);
  for (std::size_t l = 0; l < links.size(); ++l)
    register_link(links[l].source, links[l].sign == "+", links[l].target, link_parameters[l]);
  // The limits checked above keep this cast from changing the value. Without a CPU count in the
  // input, number_of_CPUs stays as it was.
  if (scanned.cpus) number_of_CPUs = static_cast<int>(*scanned.cpus);
  NETWORK_COMMENTS = scanned.comments;
  return std::nullopt;
}

void print_network_listing(std::ostream& out) {
  out << std::endl << "*** Nodes ***" << std::endl;
  for (std::size_t i = 0; i < NODE_NAME.size(); ++i) {
    out << cut_for_message(NODE_NAME[i]) << " (N" << i << ")" << std::endl;
    // Each table is tested on its own, so a shorter parameter table costs the node its parameter
    // lines, not its heading.
    if (i < v2_NODES_PARNAME.size() && i < v3_NODES_PARAMS.size())
      print_parameter_lines(out, v2_NODES_PARNAME[i], v3_NODES_PARAMS[i]);
    out << std::endl;
  }
  out << std::endl << "*** Links ***" << std::endl;
  for (std::size_t l = 0; l < LINK_NAME.size(); ++l) {
    out << cut_for_message(LINK_NAME[l]) << " (L" << l << ") "
        << (l < LINK_SCHEME.size() ? cut_for_message(LINK_SCHEME[l]) : "") << std::endl;
    if (l < v2_LINKS_PARNAME.size() && l < v3_LINKS_PARAMS.size())
      print_parameter_lines(out, v2_LINKS_PARNAME[l], v3_LINKS_PARAMS[l]);
    out << std::endl;
  }
  out << std::endl;
}
