#include "network/reader.h"

#include <algorithm>
#include <cstddef>
#include <iostream>
#include <limits>
#include <set>
#include <string>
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
  std::size_t position;  // of the group in the file's word list
};

struct ReactionEntry {
  std::string source;
  std::string sign;
  std::string target;
  std::string group;
  std::size_t position;  // of the group in the file's word list
};

// The roles of a node's and of a link's parameters, in the order every later step reads them.
const std::vector<std::string> kNodeRoles = {"beta", "delta"};
const std::vector<std::string> kLinkRoles = {"alpha", "gamma", "eta"};

// Looks only at the first character: "(abc" counts as a group here and is refused later by
// parse_parameter_group for its missing ")". The test for an empty word must come first, since
// front() on an empty string is undefined.
bool is_group(const std::string& word) { return !word.empty() && word.front() == '('; }

Refusal refusal_with(const std::string& what, int exit_value) {
  return {{"", "Error ! " + what, ""}, exit_value};
}

// " (line 7)" for the word at `position`, or nothing when the line cannot be told.
std::string line_text(const std::string& path, std::size_t position) {
  const std::size_t line = line_of_word(path, position);
  return line == 0 ? "" : " (line " + std::to_string(line) + ")";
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
    for (std::size_t q = 0; q < block.size(); q += 2) {
      if (is_group(block[q].word))
        return refusal_with("The parameter group " + block[q].word + " belongs to no node.",
                            exit_status::kFormat);
      if (q + 1 >= block.size() || !is_group(block[q + 1].word))
        return refusal_with("The node " + block[q].word + " has no parameter group.",
                            exit_status::kFormat);
      nodes.push_back({block[q].word, block[q + 1].word, block[q + 1].position});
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
    std::vector<std::string> pending;
    for (const BlockWord& item : block) {
      if (!is_group(item.word)) {
        if (pending.size() == 3)
          return refusal_with("The reaction " + joined(pending) + " has no parameter group.",
                              exit_status::kFormat);
        pending.push_back(item.word);
        continue;
      }
      if (pending.empty())
        return refusal_with("The parameter group " + item.word + " belongs to no reaction.",
                            exit_status::kFormat);
      if (pending.size() < 3 || (pending[1] != "+" && pending[1] != "-"))
        return refusal_with("The words \"" + joined(pending) + "\" before the parameter group " +
                                item.word + " are no reaction: write source, + or -, target.",
                            exit_status::kFormat);
      reactions.push_back({pending[0], pending[1], pending[2], item.word, item.position});
      pending.clear();
    }
    if (pending.size() == 3)
      return refusal_with("The reaction " + joined(pending) + " has no parameter group.",
                          exit_status::kFormat);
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

bool is_role_like(const std::string& name) {
  for (const auto* roles : {&kNodeRoles, &kLinkRoles})
    for (const std::string& role : *roles)
      if (name == role || name.rfind(role + "_", 0) == 0) return true;
  return false;
}

std::string listed(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// A group that uses the roles' names is read by them, in any order: the name says what the
// range is. A name that is not one of the owner's roles, or a role given twice, would
// otherwise screen a range as another parameter under a name that says the contrary. A group
// of names of the user's own (none a role's) is read by position, as it always was.
// `path` and `position` tell the group's line, looked up only for a refusal.
Refused take_by_role(std::vector<GroupParameter>& parameters, const std::vector<std::string>& roles,
                     const std::string& owner, const std::string& path, std::size_t position) {
  bool named = false;
  for (const GroupParameter& parameter : parameters) named |= is_role_like(parameter.name);
  if (!named) return std::nullopt;
  std::vector<GroupParameter> ordered;
  for (const std::string& role : roles)
    for (const GroupParameter& parameter : parameters)
      if (parameter.name == role) ordered.push_back(parameter);
  std::set<std::string> seen;
  for (const GroupParameter& parameter : parameters) {
    if (std::find(roles.begin(), roles.end(), parameter.name) == roles.end())
      return refusal_with("The parameter name \"" + cut_for_message(parameter.name) + "\" of " +
                              cut_for_message(owner) + line_text(path, position) +
                              " is not one of " + listed(roles) + ".",
                          exit_status::kName);
    if (!seen.insert(parameter.name).second)
      return refusal_with("The parameter " + parameter.name + " of " + cut_for_message(owner) +
                              line_text(path, position) + " is given twice: give each of " +
                              listed(roles) + " once.",
                          exit_status::kRepeatedName);
  }
  parameters = ordered;
  return std::nullopt;
}

// One number is a constant: the range the model reads, with the step every constant has.
void complete_constant_ranges(std::vector<GroupParameter>& parameters) {
  for (GroupParameter& parameter : parameters)
    if (parameter.range.size() == 1) parameter.range = {parameter.range[0], 2, parameter.range[0]};
}

// The nearest of the declared names by edits (one letter added, removed or changed); the
// first of them on a tie.
std::string nearest_name(const std::string& name, const std::vector<NodeEntry>& nodes) {
  std::string best;
  std::size_t best_distance = std::numeric_limits<std::size_t>::max();
  for (const NodeEntry& node : nodes) {
    const std::string& other = node.name;
    std::vector<std::size_t> row(other.size() + 1);
    for (std::size_t j = 0; j <= other.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= name.size(); ++i) {
      std::size_t diagonal = row[0];
      row[0] = i;
      for (std::size_t j = 1; j <= other.size(); ++j) {
        const std::size_t above = row[j];
        row[j] = std::min(
            {row[j] + 1, row[j - 1] + 1, diagonal + (name[i - 1] == other[j - 1] ? 0 : 1)});
        diagonal = above;
      }
    }
    if (row[other.size()] < best_distance) {
      best_distance = row[other.size()];
      best = other;
    }
  }
  return best;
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

// The digest of the bytes the last load_network read.
std::string parsed_digest;

}  // namespace

const std::string& parsed_input_digest() { return parsed_digest; }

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
  parsed_digest.clear();
  if (Refused refused = read_input_words(input_path, words, parsed_digest)) return refused;
  ScannedInput scanned;
  if (Refused refused = scan_input_words(std::move(words), scanned)) return refused;

  if (Refused refused = check_node_names(scanned)) return refused;
  std::vector<NodeEntry> nodes;
  if (Refused refused = pair_nodes(scanned, nodes)) return refused;
  std::vector<ReactionEntry> reactions;
  if (Refused refused = pair_reactions(scanned, reactions)) return refused;
  if (nodes.empty())
    return refusal_with("The input file declares no node in \"{ }\".", exit_status::kFormat);
  if (reactions.empty())
    return refusal_with("The input file holds no reaction in \"[ ]\".", exit_status::kFormat);

  std::vector<std::vector<GroupParameter>> node_parameters;
  std::set<std::string> declared;
  for (const NodeEntry& node : nodes) {
    node_parameters.emplace_back();
    if (Refused refused =
            parse_owner_group(node.group, "node " + node.name, node_parameters.back()))
      return refused;
    complete_constant_ranges(node_parameters.back());
    if (Refused refused = check_shape(node_parameters.back(), kNodeParameters, "node", node.name,
                                      "basal level, decay constant"))
      return refused;
    if (Refused refused = take_by_role(node_parameters.back(), kNodeRoles, "node " + node.name,
                                       input_path, node.position))
      return refused;
    declared.insert(node.name);
  }
  // A reaction that touches an undeclared species is dropped with its group;
  // its group must still be well-formed.
  std::vector<ReactionEntry> links;
  std::vector<std::vector<GroupParameter>> link_parameters;
  std::vector<std::string> undeclared;
  for (const ReactionEntry& reaction : reactions) {
    const std::string reaction_words =
        reaction.source + " " + reaction.sign + " " + reaction.target;
    const std::string owner = "reaction " + reaction_words;
    std::vector<GroupParameter> parameters;
    if (Refused refused = parse_owner_group(reaction.group, owner, parameters)) return refused;
    complete_constant_ranges(parameters);
    // A left-out link's group is read as a link's would be, but its count is not its business.
    if (parameters.size() == kLinkParameters)
      if (Refused refused =
              take_by_role(parameters, kLinkRoles, owner, input_path, reaction.position))
        return refused;
    if (declared.count(reaction.source) == 0 || declared.count(reaction.target) == 0) {
      const std::string& unknown =
          declared.count(reaction.source) == 0 ? reaction.source : reaction.target;
      const std::string what =
          "The link " + cut_for_message(reaction_words) + line_text(input_path, reaction.position) +
          " names " + cut_for_message(unknown) + ", which is no declared node (did you mean " +
          cut_for_message(nearest_name(unknown, nodes)) + "?)";
      if (strict_input)
        return refusal_with(what + ": with --strict such a link is refused.", exit_status::kFormat);
      undeclared.push_back(what + ": the link is left out.");
      continue;
    }
    if (Refused refused =
            check_shape(parameters, kLinkParameters, "link",
                        link_name(reaction.source, reaction.sign == "+", reaction.target),
                        "scaling factor, affinity, Hill coefficient"))
      return refused;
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
  if (scanned.cpus && *scanned.cpus > most_cpus)
    return refusal_with(
        "The CPU count " + std::to_string(*scanned.cpus) +
            " is beyond what a launch can start: give \"CPUs = n\" with n at most " +
            std::to_string(most_cpus) + ".",
        exit_status::kNegativeCPUs);

  for (std::size_t k = 0; k < nodes.size(); ++k) register_node(nodes[k].name, node_parameters[k]);
  for (std::size_t l = 0; l < links.size(); ++l)
    register_link(links[l].source, links[l].sign == "+", links[l].target, link_parameters[l]);
  if (scanned.cpus) number_of_CPUs = static_cast<int>(*scanned.cpus);
  NETWORK_COMMENTS = scanned.comments;
  INPUT_WARNINGS = undeclared;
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
