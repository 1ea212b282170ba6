#include "network/incoming_links.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "network/tables.h"
#include "testing/network_builder.h"

namespace {

using Found = std::vector<std::pair<std::size_t, std::string>>;

Found pairs(const std::vector<IncomingLink>& links) {
  Found found;
  for (const IncomingLink& in : links) found.push_back({in.link, in.source});
  return found;
}

// Names that hold the other node's name or the link letters must not confuse
// a link's ends; a link from a node to itself ends at that node.
TEST(IncomingLinks, FromTheRegisteredEnds) {
  clear_test_network();
  const std::vector<TestParam> hill = {{"a", {1, 1, 1}}, {"g", {1, 1, 1}}, {"e", {1, 1, 1}}};
  for (const char* node : {"X", "aX", "Xi"})
    add_test_node(node, {{"b", {1, 1, 1}}, {"d", {1, 1, 1}}});
  add_test_link("aX", '+', "X", hill);
  add_test_link("X", '-', "Xi", hill);
  add_test_link("X", '+', "X", hill);
  add_test_link("Xi", '-', "X", hill);
  ASSERT_EQ(LINK_ENDS.size(), 4u);
  EXPECT_EQ(LINK_ENDS[1].source, "X");
  EXPECT_FALSE(LINK_ENDS[1].activation);
  EXPECT_EQ(LINK_ENDS[1].target, "Xi");
  EXPECT_EQ(pairs(activations("X")), (Found{{0, "aX"}, {2, "X"}}));
  EXPECT_EQ(pairs(inhibitions("X")), (Found{{3, "Xi"}}));
  EXPECT_EQ(pairs(inhibitions("Xi")), (Found{{1, "X"}}));
  EXPECT_TRUE(activations("aX").empty());
  EXPECT_TRUE(inhibitions("aX").empty());
  clear_test_network();
  EXPECT_TRUE(LINK_ENDS.empty());
}

}  // namespace
