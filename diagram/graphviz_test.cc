#include "diagram/graphviz.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "network/tables.h"
#include "testing/helpers.h"
#include "testing/network_builder.h"

namespace {

// Spelled out here instead of shared with the writer, so any change to the template's fixed part,
// even in spacing, fails the comparison.
const std::string kHeader =
    "digraph g {\n"
    "ratio=fill\n"
    "overlap=false\n"
    "size=7;\n"
    "\n"
    "node [shape=circle,\n"
    "      fixedsize=true,\n"
    "      width=0.3,\n"
    "      color=\"black\",\n"
    "      fillcolor=\"transparent\",\n"
    "      style=\"filled,solid\",\n"
    "      fontsize=12]\n"
    "\n"
    "edge [ penwidth=0.75, color=black ]\n"
    "\n";

// An activation has two spaces before its bracket and an inhibition one; the comparison is exact,
// so both must stay.
const std::string kExampleDiagram =
    kHeader +
    "A [label=\"A\", xlabel=\"\",  width=0.3, fillcolor=\"0.5  0.9  1\"]\n"
    "B [label=\"B\", xlabel=\"\",  width=0.3, fillcolor=\"0.5  0.9  1\"]\n"
    "C [label=\"C\", xlabel=\"\",  width=0.3, fillcolor=\"0.5  0.9  1\"]\n"
    "\n"
    "A -> B  [penwidth=1]\n"
    "B -> C  [penwidth=1]\n"
    "C -> B [style=dashed,penwidth=1]\n"
    "}\n"
    "\n";

// The description holds no parameter values, so one range serves for every parameter.
const std::vector<double> kOne{1, 2, 1};
const std::vector<TestParam> kNodeParams{{"beta", kOne}, {"delta", kOne}};
const std::vector<TestParam> kLinkParams{{"alpha", kOne}, {"gamma", kOne}, {"eta", kOne}};

struct DiagramCase {
  const char* what;
  std::function<void()> build;
  std::string dot;
  std::vector<std::string> edges;  // LINK_SCHEME_Graphviz afterwards
};

TEST(Diagram, DescriptionOfTheNetwork) {
  const DiagramCase cases[] = {
      {"the example", build_example_network, kExampleDiagram, {"A -> B", "B -> C", "C -> B"}},
      {"no links",
       [] {
         // The tables are global and still hold the previous case's network, so they are emptied
         // before nodes are added.
         clear_test_network();
         add_test_node("Lonely", kNodeParams);
         add_test_node("Other_2", kNodeParams);
       },
       kHeader + "Lonely [label=\"Lonely\", xlabel=\"\",  width=0.3, fillcolor=\"0.5  0.9  1\"]\n"
                 "Other_2 [label=\"Other_2\", xlabel=\"\",  width=0.3, fillcolor=\"0.5  0.9  1\"]\n"
                 "\n"
                 "}\n"
                 "\n",
       {}},
      {"an inhibition and an activation between the same pair",
       [] {
         clear_test_network();
         add_test_node("X", kNodeParams);
         add_test_node("Y", kNodeParams);
         // Opposite directions between one pair must give two edge lines, each with its own style.
         add_test_link("X", '-', "Y", kLinkParams);
         add_test_link("Y", '+', "X", kLinkParams);
       },
       kHeader + "X [label=\"X\", xlabel=\"\",  width=0.3, fillcolor=\"0.5  0.9  1\"]\n"
                 "Y [label=\"Y\", xlabel=\"\",  width=0.3, fillcolor=\"0.5  0.9  1\"]\n"
                 "\n"
                 "X -> Y [style=dashed,penwidth=1]\n"
                 "Y -> X  [penwidth=1]\n"
                 "}\n"
                 "\n",
       {"X -> Y", "Y -> X"}},
  };
  ScratchDir dir;
  // Each case overwrites the previous case's longer or shorter file, and a
  // second call must not see the edge forms of the first.
  for (const DiagramCase& c : cases) {
    c.build();
    // Copied after the build, to show that writing the diagram leaves the links' own scheme alone.
    const std::vector<std::string> schemes = LINK_SCHEME;
    // The edge list is filled by appending, so without the clearing at the start of each write the
    // second call would find every edge twice.
    for (int call = 1; call <= 2; ++call) {
      write_graphviz_file();
      EXPECT_EQ(read_file("graphviz_network.dot"), c.dot) << c.what << ", call " << call;
      EXPECT_EQ(LINK_SCHEME_Graphviz, c.edges) << c.what << ", call " << call;
      EXPECT_EQ(LINK_SCHEME, schemes) << c.what;
    }
  }
}

// PATH with the stand-in viewer first, for the life of the object.
class ViewerOnPath {
 public:
  // The old value is copied in the initializer, before the body replaces it, so the destructor can
  // put it back.
  explicit ViewerOnPath(const std::string& path) : previous_(std::getenv("PATH")) {
    setenv("PATH", path.c_str(), 1);
  }
  ~ViewerOnPath() { setenv("PATH", previous_.c_str(), 1); }

 private:
  std::string previous_;
};

TEST(Diagram, RenderedByNeatoAndShownInTheViewer) {
  ScratchDir viewer_home;  // outside the working directory below
  // Declared after viewer_home and so destroyed before it: PATH is restored while the viewer's
  // directory object still exists.
  const ViewerOnPath path(install_stand_in_viewer(viewer_home.path()));
  ScratchDir dir;
  build_example_network();
  write_graphviz_file();
  make_graphviz_network();
  // Exactly these two files: the viewer and its log live in the other directory, and rendering may
  // leave nothing else behind.
  EXPECT_EQ(list_dir("."),
            (std::vector<std::string>{"graphviz_network.dot", "graphviz_network.svg"}));
  const std::string svg = read_file("graphviz_network.svg");
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
  EXPECT_NE(svg.find(">C</text>"), std::string::npos) << svg;  // the node labels are drawn
  // One line means one display; the lookup with command -v only finds the viewer and does not run
  // it.
  EXPECT_EQ(read_file(viewer_home.path() + "/eog_calls.log"), "graphviz_network.svg\n");
}

TEST(Diagram, AFailedRenderingDoesNotStopTheDisplayStep) {
  ScratchDir viewer_home;
  const ViewerOnPath path(install_stand_in_viewer(viewer_home.path()));
  ScratchDir dir;  // no graphviz_network.dot: neato fails
  // neato's exit status is not looked at, so the viewer is still started, with the name of a file
  // that does not exist.
  make_graphviz_network();
  EXPECT_FALSE(file_exists("graphviz_network.svg"));
  EXPECT_EQ(read_file(viewer_home.path() + "/eog_calls.log"), "graphviz_network.svg\n");
}

}  // namespace
