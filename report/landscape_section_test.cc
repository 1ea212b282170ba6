// The section's tables of the numbers behind its plots, and where a screen too large for them
// keeps its numbers.
#include "report/landscape_section.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/helpers.h"

namespace {

// Checks the section's HTML as text, for landscapes filled in by hand rather than read from
// RESULTS. Each test renders a screen built here and searches the page for exact fragments, so a
// change of wording or markup in the section has to be made here too. Cells run along beta_A first
// (cell = x + nx · y). Each holds 4 conditions and cell 1 has one that oscillates, a share of 1/4
// = 25.0; nx must be at least 2 for that cell to lie at beta_A = 2.
Landscape oscillating_map(std::size_t nx, std::size_t ny) {
  Landscape land;
  land.found = true;
  StateMap& map = land.map;
  map.axes = {{"beta_A", {}}, {"beta_B", {}}};
  for (std::size_t x = 0; x < nx; ++x) map.axes[0].values.push_back(1.0 + x);
  for (std::size_t y = 0; y < ny; ++y) map.axes[1].values.push_back(10.0 + y);
  map.chosen_by = "the first two varied parameters";
  map.states_known = true;
  map.conditions.assign(nx * ny, 4);
  map.several_states.assign(nx * ny, 0);
  map.oscillating.assign(nx * ny, 0);
  map.oscillating[1] = 1;  // beta_A = 2, beta_B = 10
  map.without = map.oscillating;
  return land;
}

TEST(LandscapeSection, TheSharesOfAMapAsItIsLaidOut) {
  ScratchDir dir;
  const std::string html = landscape_section(oscillating_map(2, 2));
  // beta_B's levels from the top down, beta_A's from left to right.
  EXPECT_NE(html.find("<tr><th><code>beta_B</code> \\ <code>beta_A</code></th><th "
                      "class=\"number\">1</th><th class=\"number\">2</th></tr>\n"
                      "<tr><th class=\"number\">11</th><td class=\"number\">0.0</td><td "
                      "class=\"number\">0.0</td></tr>\n"
                      "<tr><th class=\"number\">10</th><td class=\"number\">0.0</td><td "
                      "class=\"number\">25.0</td></tr>"),
            std::string::npos)
      << html;
  // No plot was drawn here: the page says so.
  EXPECT_NE(html.find("<code>RESULTS/Map_oscillating.png</code> is missing (see "),
            std::string::npos);
  // With several_states zero throughout and without equal to oscillating, the other two maps would
  // show nothing new, and one sentence stands for both.
  EXPECT_NE(html.find("<p>No condition has two or more stable steady states; and every condition "
                      "without a steady state oscillates"),
            std::string::npos)
      << html;
}

TEST(LandscapeSection, ALargeScreenKeepsItsNumbersInTheTables) {
  ScratchDir dir;
  // 101 × 100 levels make the 10,100 cells named below.
  Landscape land = oscillating_map(101, 100);
  Response r;
  r.node = "A";
  r.axis = {"beta_A", std::vector<double>(1001, 1.0)};
  r.chosen_by = "its largest total index ST (0.5)";
  r.conditions.assign(1001, 1);
  r.median = r.low = r.high = std::vector<double>(1001, 2.0);
  land.responses.push_back(r);
  const std::string html = landscape_section(land);
  EXPECT_EQ(html.find("<table"), std::string::npos);
  EXPECT_NE(html.find("The map's 10,100 cells are too many for a table here: their counts are in "
                      "<code>module_REPORT/map.tsv</code>."),
            std::string::npos);
  EXPECT_NE(html.find("The 1,001 levels of <code>beta_A</code> are too many for a table of "
                      "<code>A</code> here: they are in <code>module_REPORT/responses.tsv</code>."),
            std::string::npos);
  // The length catches numbers written out in some form other than a table: 10,100 cells at two
  // characters each would already exceed it.
  EXPECT_LT(html.size(), 20000u);
}

}  // namespace
