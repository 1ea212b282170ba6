// A network as another tool's file gives it, before its names become Pelmarin's: the one
// shape every reader of import/ fills and the writer of the input file reads.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "network/refusal.h"

struct ImportedLink {
  std::size_t source;  // index into ImportedNetwork::nodes
  std::size_t target;
  bool activation;   // false: an inhibition
  std::size_t line;  // where the file gives it, from 1
};

struct ImportedNetwork {
  std::string format;               // "topology", "SIF", "SBML qual": said in the input's comment
  std::vector<std::string> nodes;   // the file's own names, in order of first appearance
  std::vector<ImportedLink> links;  // in file order, each source, sign and target once
  std::vector<std::string> notes;   // what the file says that the network takes otherwise

  // The index of a node, appended when it is new.
  std::size_t node(const std::string& name);
  // Adds the link unless it is there already: a repeated line becomes a note, not a second
  // link of the same name, which the input check would refuse.
  void add_link(std::size_t source, std::size_t target, bool activation, std::size_t line);

 private:
  std::map<std::string, std::size_t> index_;
  // (source, target, activation) -> the link's index in links.
  std::map<std::tuple<std::size_t, std::size_t, bool>, std::size_t> link_index_;
};

// What a reader gives: the network, or why the file is refused (nothing is written then).
struct ImportRead {
  ImportedNetwork network;
  Refused refused;
};

// The refusal of an imported file: the message between empty lines, the status of the
// import's refusals.
Refusal import_refusal(const std::string& message);

// A text of the file inside a message: control bytes as \xNN, a long text cut.
std::string quoted_from_file(const std::string& text);

// "1 node", "2 nodes": a count and its noun.
std::string counted(std::size_t count, const std::string& noun);
