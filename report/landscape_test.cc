// Where things happen, counted from small tables of RESULTS written here: a screen of beta_A
// (1, 2, 4), delta_B (1, 3) and eta_AaB (1, 2) whose rows say A = beta_A + eta_AaB and
// B = beta_A · delta_B · eta_AaB, some of them oscillating, one on a saddle, some bistable.
#include "report/landscape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "network/columns.h"
#include "report/landscape_plots.h"
#include "testing/helpers.h"
#include "testing/network_builder.h"

namespace {

const double kBeta[] = {1, 2, 4}, kDelta[] = {1, 3}, kEta[] = {1, 2};

void build_three_varied() {
  clear_test_network();
  const std::vector<double> one{1, 2, 1};
  add_test_node("A", {{"beta", {1, 2, 4}}, {"delta", one}});
  add_test_node("B", {{"beta", one}, {"delta", {1, 3, 3}}});
  add_test_link("A", '+', "B", {{"alpha", one}, {"gamma", one}, {"eta", {1, 2, 2}}});
}

// The tables in enumeration order (eta fastest); the states file only when `searched`. Pairs
// file: with the S2 of beta_A and eta_AaB the largest, or none.
void write_tables(bool pairs, bool searched = true) {
  run_program("mkdir -p RESULTS");
  std::string table, status = "row\tstatus\treason\n", states = "row\tstate\tA\tB\n",
                     oscillations = "row\tperiod\tA_min\tA_max\tB_min\tB_max\tnote\n";
  int row = 0;
  for (double b : kBeta)
    for (double d : kDelta)
      for (double e : kEta) {
        ++row;
        const bool oscillates = b == 4 && d == 3, saddle = b == 2 && d == 3 && e == 2;
        char line[200];
        std::snprintf(line, sizeof line, " 1 %.9g 1 1 %.9g 1 %.9g \t  %.9g %.9g\n", b, d, e,
                      oscillates || saddle ? 0 : b + e, oscillates || saddle ? 0 : b * d * e);
        table += line;
        const std::string r = std::to_string(row);
        status += r + (oscillates ? "\toscillation\tnot-settled\n"
                       : saddle   ? "\tunstable-point\tunstable\n"
                                  : "\tsettled\t\n");
        if (b == 1 && e == 2) states += r + "\t1\t1\t1\n" + r + "\t2\t2\t2\n";
        if (!oscillates && !saddle) states += r + "\t1\t1\t1\n";
        if (oscillates)
          oscillations +=
              r + (e == 1 ? "\t7.5\t0\t1\t0\t1\t\n" : "\tnan\tnan\tnan\tnan\tnan\tnot measured\n");
      }
  write_file("RESULTS/SteadyState.dat", table);
  write_file("RESULTS/SteadyState_status.dat", status);
  if (searched)
    write_file("RESULTS/SteadyState_states.dat", states);
  else
    run_program("rm -f RESULTS/SteadyState_states.dat");
  write_file("RESULTS/Oscillations.dat", oscillations);
  write_file("RESULTS/GlobalSensitivity.dat",
             "node\tparameter\tconditions\tS1\tST\n"
             "A\tbeta_A\t9\t0.4\t0.5\nA\tdelta_B\t9\t0\t0\nA\teta_AaB\t9\t0.5\t0.6\n"
             "B\tbeta_A\t9\tnan\tnan\nB\tdelta_B\t9\tnan\tnan\nB\teta_AaB\t9\tnan\tnan\n");
  if (pairs)
    write_file("RESULTS/GlobalSensitivity_pairs.dat",
               "node\tparameter_1\tparameter_2\tS2\tS2_ln\n"
               "A\tbeta_A\tdelta_B\t0.01\t0\nA\tbeta_A\teta_AaB\tnan\t0\n"
               "B\tbeta_A\teta_AaB\t0.3\t0\nB\tdelta_B\teta_AaB\t0.2\t0\n");
}

TEST(Landscape, MapsOverThePairOfTheLargestS2) {
  ScratchDir dir;
  build_three_varied();
  write_tables(true);
  const Landscape land = read_landscape();
  ASSERT_TRUE(land.found);
  const StateMap& map = land.map;
  ASSERT_EQ(map.axes.size(), 2u);
  EXPECT_EQ(map.axes[0].name, "beta_A");
  EXPECT_EQ(map.axes[1].name, "eta_AaB");
  EXPECT_EQ(map.chosen_by, "the pair with the largest second-order index S2 (0.3, of node B)");
  EXPECT_TRUE(map.states_known);
  // Cell = beta_A's level + 3 · eta_AaB's; each holds delta_B's two conditions.
  EXPECT_EQ(map.conditions, (std::vector<long long>{2, 2, 2, 2, 2, 2}));
  EXPECT_EQ(map.several_states, (std::vector<long long>{0, 0, 0, 2, 0, 0}));
  EXPECT_EQ(map.oscillating, (std::vector<long long>{0, 0, 1, 0, 0, 1}));
  EXPECT_EQ(map.without, (std::vector<long long>{0, 0, 1, 0, 1, 1}));
  for (const MapKind& kind : kMapKinds) EXPECT_TRUE(map_is_drawn(map, kind)) << kind.column;
  EXPECT_EQ(land.periods, std::vector<double>{7.5});
  EXPECT_EQ(land.unmeasured_periods, 1);
}

TEST(Landscape, EachNodeAgainstItsMostInfluentialParameter) {
  ScratchDir dir;
  build_three_varied();
  write_tables(true);
  const Landscape land = read_landscape();
  ASSERT_EQ(land.responses.size(), 2u);
  const Response& a = land.responses[0];
  EXPECT_EQ(a.node, "A");
  EXPECT_EQ(a.axis.name, "eta_AaB");
  EXPECT_EQ(a.chosen_by, "its largest total index ST (0.6)");
  // eta = 1: A over the five conditions with a steady state, 2 2 3 3 5; eta = 2: 3 3 4 6.
  EXPECT_EQ(a.conditions, (std::vector<long long>{5, 4}));
  EXPECT_EQ(a.median, (std::vector<double>{3, 3.5}));
  EXPECT_EQ(a.low, (std::vector<double>{2, 3}));
  EXPECT_EQ(a.high, (std::vector<double>{5, 6}));
  // B has no finite ST: its response is to the first varied parameter. beta_A = 1: 1 2 3 6;
  // 2: 2 4 6; 4: 4 8.
  const Response& b = land.responses[1];
  EXPECT_EQ(b.axis.name, "beta_A");
  EXPECT_EQ(b.chosen_by, "the first varied parameter (no total index ST to choose by)");
  EXPECT_EQ(b.conditions, (std::vector<long long>{4, 3, 2}));
  EXPECT_EQ(b.median, (std::vector<double>{2.5, 4, 6}));
  EXPECT_EQ(b.low, (std::vector<double>{1, 2, 4}));
  EXPECT_EQ(b.high, (std::vector<double>{6, 6, 8}));
}

// Without S2 the map is over the first two varied parameters; without the search's table the
// map of the bistable conditions is not drawn; nothing varied, no map and no response.
TEST(Landscape, WithoutS2OrTheSearchsCounts) {
  ScratchDir dir;
  build_three_varied();
  write_tables(false, false);
  Landscape land = read_landscape();
  ASSERT_EQ(land.map.axes.size(), 2u);
  EXPECT_EQ(land.map.axes[0].name, "beta_A");
  EXPECT_EQ(land.map.axes[1].name, "delta_B");
  EXPECT_EQ(land.map.chosen_by,
            "the first two varied parameters (no second-order index S2 to choose by)");
  EXPECT_FALSE(land.map.states_known);
  EXPECT_EQ(land.map.oscillating, (std::vector<long long>{0, 0, 0, 0, 0, 2}));
  EXPECT_FALSE(map_is_drawn(land.map, kMapKinds[0]));
  EXPECT_TRUE(map_is_drawn(land.map, kMapKinds[1]));

  clear_test_network();
  const std::vector<double> one{1, 2, 1};
  add_test_node("A", {{"beta", one}, {"delta", one}});
  write_file("RESULTS/SteadyState.dat", " 1 1 \t  1\n");
  write_file("RESULTS/SteadyState_status.dat", "row\tstatus\treason\n1\tsettled\t\n");
  write_file("RESULTS/Oscillations.dat", "row\tperiod\tA_min\tA_max\tnote\n");
  land = read_landscape();
  EXPECT_TRUE(land.found);
  EXPECT_TRUE(land.map.axes.empty());
  EXPECT_TRUE(land.responses.empty());
  for (const MapKind& kind : kMapKinds) EXPECT_FALSE(map_is_drawn(land.map, kind));
  EXPECT_EQ(start_landscape_plots(land), -1);
}

// A file name holds 255 bytes at most: a node of a longer name has its plot by its index.
TEST(Landscape, ResponsePlotsByNameOrIndex) {
  EXPECT_EQ(response_plot(0, "A"), "RESULTS/Response_A.png");
  EXPECT_EQ(response_plot(1, std::string(100, 'x')),
            "RESULTS/Response_" + std::string(100, 'x') + ".png");
  EXPECT_EQ(response_plot(2, std::string(101, 'x')), "RESULTS/Response_N2.png");
}

// Where every condition without a steady state oscillates, their map would be the oscillating
// one again.
TEST(Landscape, NoSecondMapOfTheSameConditions) {
  StateMap map;
  map.axes.push_back({"beta_A", {1, 2}});
  map.states_known = true;
  map.conditions = {4, 4};
  map.several_states = {0, 0};
  map.oscillating = map.without = {0, 3};
  EXPECT_FALSE(map_is_drawn(map, kMapKinds[0]));
  EXPECT_TRUE(map_is_drawn(map, kMapKinds[1]));
  EXPECT_FALSE(map_is_drawn(map, kMapKinds[2]));
}

TEST(Landscape, MediansAndLevels) {
  const struct {
    std::vector<double> values;
    double median;
  } cases[] = {{{3}, 3}, {{5, 1}, 3}, {{9, 1, 4}, 4}, {{8, 2, 6, 4}, 5}, {{1e300, 1e300}, 1e300}};
  for (const auto& c : cases) {
    std::vector<double> values = c.values;
    EXPECT_EQ(median_of(values), c.median) << c.values.size();
  }
  std::vector<double> none;
  EXPECT_TRUE(std::isnan(median_of(none)));
  const std::vector<double> levels = screened_values({0.1, 1.5, 20});
  ASSERT_GE(levels.size(), 3u);
  EXPECT_EQ(screened_level(levels, 0.1), 0);
  // As the tables write it, nine significant digits.
  char written[32];
  std::snprintf(written, sizeof written, "%.9g", levels[2]);
  EXPECT_EQ(screened_level(levels, std::strtod(written, nullptr)), 2);
  EXPECT_EQ(screened_level(levels, levels[2] * 1.001), -1);
  EXPECT_EQ(screened_level(levels, 1e9), -1);
}

// The plots through the real R: every drawn map, response and the histogram, each map's cells
// of 36 × 24 pixels with its margins and colour bar, no narrower than its title.
TEST(Landscape, RDrawsEveryPlot) {
  ScratchDir dir;
  build_three_varied();
  write_tables(true);
  const Landscape land = read_landscape();
  const int process = start_landscape_plots(land);
  ASSERT_GE(process, 0);
  EXPECT_EQ(finish_landscape_plots(process), 0)
      << read_file(std::string(kLandscapeScript) + ".Rout");
  for (const MapKind& kind : kMapKinds)
    EXPECT_EQ(png_size(map_plot(kind)), std::make_pair(400u, 260u)) << kind.column;
  for (const char* node : {"A", "B"})
    EXPECT_EQ(png_size(std::string("RESULTS/Response_") + node + ".png"),
              std::make_pair(480u, 380u))
        << node;
  EXPECT_EQ(png_size(kPeriodsPlot), std::make_pair(480u, 380u));
  EXPECT_NE(read_file("module_REPORT/map.tsv")
                .find("2\t1\t4\t2\t2\t0\t1\t1\n"),  // beta_A = 4, eta_AaB = 2
            std::string::npos)
      << read_file("module_REPORT/map.tsv");
}

}  // namespace
