#include "diagram/graphviz.h"

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "network/expand.h"
#include "network/tables.h"
#include "runner/shell.h"

namespace {

using Lines = std::vector<std::string>;

// graphviz_network.dot; @nodes@ and @edges@ are the network's lines.
const char* const kDiagramTemplate = R"(digraph g {
ratio=fill
overlap=false
size=7;

node [shape=circle,
      fixedsize=true,
      width=0.3,
      color="black",
      fillcolor="transparent",
      style="filled,solid",
      fontsize=12]

edge [ penwidth=0.75, color=black ]

@nodes@

@edges@
}

)";

// Every node in the same colour (hue, saturation, value).
Lines node_lines() {
  Lines lines;
  for (const std::string& name : NODE_NAME)
    lines.push_back(name + " [label=\"" + name +
                    "\", xlabel=\"\",  width=0.3, fillcolor=\"0.5  0.9  1\"]");
  return lines;
}

// One edge line a link, "<src> -> <tgt>": plain for an activation, dashed for
// an inhibition. Edges are never merged, so A -> B and B -| A stay two lines.
// Built afresh from the links on every call, so that every call gives the same edges.
Lines edge_lines() {
  LINK_SCHEME_Graphviz.clear();
  Lines lines;
  for (const LinkEnds& ends : LINK_ENDS) {
    const std::string edge = ends.source + " -> " + ends.target;
    LINK_SCHEME_Graphviz.push_back(edge);
    lines.push_back(edge + (ends.activation ? "  [penwidth=1]" : " [style=dashed,penwidth=1]"));
  }
  return lines;
}

}  // namespace

void write_graphviz_file() {
  std::ofstream out("graphviz_network.dot", std::ios::trunc);
  out << expand(kDiagramTemplate, {{"nodes", join(node_lines())}, {"edges", join(edge_lines())}});
}

void make_graphviz_network() {
  run_command("neato -T svg -o  graphviz_network.svg  graphviz_network.dot");
  // Without a viewer (a server, a batch job) the shell's "not found" would be all the user saw.
  if (run_command("command -v eog >/dev/null 2>&1") == 0)
    run_command("eog graphviz_network.svg");
  else if (std::ifstream("graphviz_network.svg").good())
    std::cout
        << "---> The network diagram is graphviz_network.svg (no image viewer eog here to show it)"
        << std::endl
        << std::endl;
}
