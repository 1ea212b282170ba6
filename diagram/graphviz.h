// The network diagram: its Graphviz description and its display.
#pragma once

// Writes graphviz_network.dot and fills LINK_SCHEME_Graphviz.
void write_graphviz_file();
// Renders graphviz_network.svg with neato and shows it in the viewer.
void make_graphviz_network();
