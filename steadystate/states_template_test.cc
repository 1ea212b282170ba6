// The search for every stable state of larger networks and the ranges of the
// limit cycles, against the real g++ with GSL and mpirun, checked against an
// independent multistart and long integrations in NumPy and SciPy
// (testing/steady_states.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "network/tables.h"
#include "steadystate/param_blocks.h"
#include "steadystate/rowcheck_run.h"
#include "steadystate/solver_run.h"
#include "steadystate/solver_source.h"
#include "steadystate/states_run.h"
#include "testing/helpers.h"
#include "testing/network_builder.h"
#include "testing/reference_solver.h"
#include "testing/result_tables.h"
#include "testing/scipy_reference.h"
#include "testing/steady_state_module.h"

namespace {

using Vector = std::vector<double>;

// A link of a test network: its two node indices and its kind.
struct Ends {
  int source, target;
  bool inhibits;
};

// The columns of a steady-state line: every link's alpha, every node's beta,
// every node's delta, every link's gamma, every link's eta.
ReferenceModel model_of(int nodes, const std::vector<Ends>& links) {
  const int count = static_cast<int>(links.size());
  ReferenceModel model;
  for (int x = 0; x < nodes; ++x) {
    model.beta.push_back(count + x);
    model.delta.push_back(count + nodes + x);
  }
  for (int l = 0; l < count; ++l)
    model.links.push_back({links[l].source, links[l].target, links[l].inhibits, l,
                           count + 2 * nodes + l, 2 * count + 2 * nodes + l});
  return model;
}

// The parameter values and the stable states of every row.
struct Row {
  Vector set;
  std::vector<Vector> states;
};

std::vector<Row> rows_and_states() {
  std::vector<Row> rows;
  const std::vector<std::string> table = split_lines(read_file("RESULTS/SteadyState.dat"));
  const std::vector<std::vector<Vector>> states = states_by_row(table.size());
  for (std::size_t r = 0; r < table.size(); ++r)
    rows.push_back({line_numbers(table[r].substr(0, table[r].find('\t'))), states[r]});
  return rows;
}

// Within `tolerance` relative in every node (the search writes 9 digits).
bool same(const Vector& a, const Vector& b, double tolerance) {
  if (a.size() != b.size()) return false;
  for (std::size_t x = 0; x < a.size(); ++x)
    if (!(std::fabs(a[x] - b[x]) <= tolerance * std::fabs(b[x]) + 1e-12)) return false;
  return true;
}

bool listed(const std::vector<Vector>& states, const Vector& state) {
  return std::any_of(states.begin(), states.end(),
                     [&](const Vector& s) { return same(s, state, 1e-6); });
}

std::string text(const Vector& v) {
  std::string t;
  for (double x : v) t += " " + std::to_string(x);
  return t;
}

// Every row lists exactly the stable states of the multistart: none missed,
// none spurious. Returns the number of rows with two states or more.
int expect_the_multistart_states(const ReferenceModel& model) {
  const std::vector<Row> rows = rows_and_states();
  std::vector<Vector> sets;
  for (const Row& row : rows) sets.push_back(row.set);
  const std::vector<std::vector<Vector>> reference = scipy_multistart(model, sets);
  EXPECT_EQ(reference.size(), rows.size());
  int multistable = 0;
  for (std::size_t r = 0; r < rows.size() && r < reference.size(); ++r) {
    SCOPED_TRACE("row " + std::to_string(r + 1));
    EXPECT_EQ(rows[r].states.size(), reference[r].size());
    for (const Vector& state : reference[r])
      EXPECT_TRUE(listed(rows[r].states, state)) << "missed:" << text(state);
    for (const Vector& state : rows[r].states)
      EXPECT_TRUE(listed(reference[r], state)) << "spurious:" << text(state);
    multistable += rows[r].states.size() >= 2;
  }
  return multistable;
}

// The row of a screen whose set has `value` in column `column` for each of the pairs.
const Row* row_with(const std::vector<Row>& rows, const std::vector<std::pair<int, double>>& at) {
  for (const Row& row : rows)
    if (std::all_of(at.begin(), at.end(),
                    [&](const auto& c) { return std::fabs(row.set[c.first] - c.second) < 1e-12; }))
      return &row;
  return nullptr;
}

const std::vector<TestParam> Fixed(double alpha, double gamma, double eta) {
  return {{"alpha", {alpha, 2, alpha}}, {"gamma", {gamma, 2, gamma}}, {"eta", {eta, 2, eta}}};
}

// Four nodes that all repress one another: every beta 1, delta_C 0.5 or 1, every link alpha
// 1.5, gamma 0.5, eta 4, but gamma of B -| A 0.25 or 0.5 and eta of A -| B and of D -| B 2 or
// 4. At delta_C 0.5, gamma 0.25, both etas 2 a state with A high and B at 0.07 was missed
// by sixteen spread starts.
std::vector<Ends> build_four_repressors() {
  clear_test_network();
  const char* names[] = {"A", "B", "C", "D"};
  for (const char* node : names)
    add_test_node(node,
                  {{"beta", {1, 2, 1}}, {"delta", {std::string(node) == "C" ? 0.5 : 1, 2, 1}}});
  std::vector<Ends> links;
  for (int s = 0; s < 4; ++s)
    for (int t = 0; t < 4; ++t) {
      if (s == t) continue;
      const bool varied_eta = (s == 0 && t == 1) || (s == 3 && t == 1);
      add_test_link(
          names[s], '-', names[t],
          {{"alpha", {1.5, 2, 1.5}},
           {"gamma", s == 1 && t == 0 ? std::vector<double>{0.25, 2, 0.5}
                                      : std::vector<double>{0.5, 2, 0.5}},
           {"eta", varied_eta ? std::vector<double>{2, 2, 4} : std::vector<double>{4, 2, 4}}});
      links.push_back({s, t, true});
    }
  return links;
}

// Three mutual repressors that each activate themselves: up to four stable states.
std::vector<Ends> build_self_activating_triad() {
  clear_test_network();
  const char* names[] = {"A", "B", "C"};
  add_test_node("A", {{"beta", {0.1, 4, 0.4}}, {"delta", {1, 2, 1}}});
  add_test_node("B", {{"beta", {0.1, 2, 0.1}}, {"delta", {1, 2, 1}}});
  add_test_node("C", {{"beta", {0.1, 2, 0.1}}, {"delta", {0.5, 2, 1}}});
  std::vector<Ends> links;
  for (int s = 0; s < 3; ++s)
    for (int t = 0; t < 3; ++t) {
      if (s == t)
        add_test_link(names[s], '+', names[t],
                      {{"alpha", {1, 3, 3}}, {"gamma", {1, 2, 1}}, {"eta", {4, 2, 4}}});
      else
        add_test_link(names[s], '-', names[t], Fixed(1, 1, 2));
      links.push_back({s, t, s != t});
    }
  return links;
}

// Two toggles coupled by an activation: A, B, D beta 1, C beta 0.2 or 0.4, every delta 1;
// A -| B and B -| A alpha 3, gamma 1, eta 3; B -> C alpha 4, gamma 0.1, eta 2; C -| D alpha 3,
// gamma 1, eta 6; D -| C alpha 3, gamma 1, eta 3 or 6. At beta_C 0.2 and eta 3 the mixed state
// (A low, B high, C middle, D high) was missed.
std::vector<Ends> build_coupled_toggles() {
  clear_test_network();
  for (const char* node : {"A", "B", "D"}) {
    if (std::string(node) == "D")
      add_test_node("C", {{"beta", {0.2, 2, 0.4}}, {"delta", {1, 2, 1}}});
    add_test_node(node, {{"beta", {1, 2, 1}}, {"delta", {1, 2, 1}}});
  }
  add_test_link("A", '-', "B", Fixed(3, 1, 3));
  add_test_link("B", '-', "A", Fixed(3, 1, 3));
  add_test_link("B", '+', "C", Fixed(4, 0.1, 2));
  add_test_link("C", '-', "D", Fixed(3, 1, 6));
  add_test_link("D", '-', "C", {{"alpha", {3, 2, 3}}, {"gamma", {1, 2, 1}}, {"eta", {3, 2, 6}}});
  return {{0, 1, true}, {1, 0, true}, {1, 2, false}, {2, 3, true}, {3, 2, true}};
}

// Six nodes: three toggles on a ring, each activating the next: up to eight stable states.
std::vector<Ends> build_ring_of_toggles() {
  clear_test_network();
  const char* names[] = {"A", "B", "C", "D", "E", "F"};
  for (const char* node : names)
    add_test_node(node, {{"beta", {0.5, 2, 0.5}}, {"delta", {1, 2, 1}}});
  std::vector<Ends> links;
  for (int pair = 0; pair < 3; ++pair) {
    const int a = 2 * pair, b = 2 * pair + 1;
    add_test_link(names[a], '-', names[b], Fixed(3, 1, 3));
    add_test_link(names[b], '-', names[a], Fixed(3, 1, 3));
    links.push_back({a, b, true});
    links.push_back({b, a, true});
  }
  for (int pair = 0; pair < 3; ++pair) {
    const int b = 2 * pair + 1, next = (2 * pair + 2) % 6;
    add_test_link(names[b], '+', names[next],
                  {{"alpha", {0.5, 4, 2}}, {"gamma", {1, 2, 1}}, {"eta", {2, 2, 2}}});
    links.push_back({b, next, false});
  }
  return links;
}

// With the default settings every stable state of every row, and none more.
TEST(StatesSearch, EveryStableStateOfTheMultistart) {
  struct Case {
    const char* name;
    std::vector<Ends> (*build)();
    int nodes;
    int at_least_multistable;
  };
  const std::vector<Case> cases = {
      {"four mutual repressors", build_four_repressors, 4, 8},
      {"self-activating triad", build_self_activating_triad, 3, 2},
      {"coupled toggles", build_coupled_toggles, 4, 2},
      {"ring of three toggles", build_ring_of_toggles, 6, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::vector<Ends> links = c.build();
    number_of_CPUs = 4;
    const std::string console = run_module_and_search(kDefaultStarts);
    EXPECT_EQ(console.find("cap"), std::string::npos) << console;
    EXPECT_GE(expect_the_multistart_states(model_of(c.nodes, links)), c.at_least_multistable);
  }
}

// The states of the worked examples that sixteen spread starts missed.
TEST(StatesSearch, TheMissedStatesOfTheExamples) {
  {
    SCOPED_TRACE("four mutual repressors");
    ScratchDir dir;
    const std::vector<Ends> links = build_four_repressors();
    number_of_CPUs = 2;
    run_module_and_search(kDefaultStarts);
    const ReferenceModel model = model_of(4, links);
    // delta_C, gamma of B -| A, eta of A -| B and of D -| B
    const std::vector<Row> rows = rows_and_states();
    const Row* row = row_with(rows, {{model.delta[2], 0.5},
                                     {model.links[3].gamma, 0.25},
                                     {model.links[0].eta, 2},
                                     {model.links[10].eta, 2}});
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->states.size(), 4u);
    EXPECT_TRUE(listed(row->states, {3.3499059, 0.0735486525, 0.00334683718, 0.00167341859}));
  }
  {
    SCOPED_TRACE("coupled toggles");
    ScratchDir dir;
    const std::vector<Ends> links = build_coupled_toggles();
    number_of_CPUs = 2;
    run_module_and_search(kDefaultStarts);
    const ReferenceModel model = model_of(4, links);
    const std::vector<Row> rows = rows_and_states();
    const Row* row = row_with(rows, {{model.beta[2], 0.2}, {model.links[4].eta, 3}});
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->states.size(), 4u);
    EXPECT_TRUE(listed(row->states, {0.107528641, 2.99627476, 0.462334434, 2.97098399}));
  }
}

}  // namespace

namespace {

// A ring of three repressions near the onset of its oscillation, where the
// cycle's swing still changes long after its period repeats: beta 1, delta_A
// 0.25, delta_B and delta_C 0.5; A -| B alpha 4 or 9, gamma 1, eta 1; B -| C alpha 8,
// gamma 1, eta 8; C -| A alpha 8, gamma 0.5, eta 2 (at alpha 9 the swing closes in
// by 4 % a period). Every node's range on the cycle within 1e-6 of its swing
// of a reference integrated to t = 20000, which one integrated to 5000 confirms.
TEST(StatesSearch, RingNearItsOnsetRangesOnTheCycle) {
  ScratchDir dir;
  clear_test_network();
  add_test_node("A", {{"beta", {1, 2, 1}}, {"delta", {0.25, 2, 0.25}}});
  add_test_node("B", {{"beta", {1, 2, 1}}, {"delta", {0.5, 2, 0.5}}});
  add_test_node("C", {{"beta", {1, 2, 1}}, {"delta", {0.5, 2, 0.5}}});
  add_test_link("A", '-', "B", {{"alpha", {4, 2.25, 9}}, {"gamma", {1, 2, 1}}, {"eta", {1, 2, 1}}});
  add_test_link("B", '-', "C", Fixed(8, 1, 8));
  add_test_link("C", '-', "A", Fixed(8, 0.5, 2));
  number_of_CPUs = 2;
  run_module_and_search(kDefaultStarts);
  const ReferenceModel ring = model_of(3, {{0, 1, true}, {1, 2, true}, {2, 0, true}});
  const std::vector<std::string> table = split_lines(read_file("RESULTS/SteadyState.dat"));
  const std::vector<std::vector<std::string>> lines = tsv_rows(
      "RESULTS/Oscillations.dat", "row\tperiod\tA_min\tA_max\tB_min\tB_max\tC_min\tC_max\tnote");
  ASSERT_EQ(lines.size(), 2u);
  for (const std::vector<std::string>& line : lines) {
    SCOPED_TRACE(line[0]);
    // a measured period leaves the note empty
    EXPECT_EQ(line.back(), "");
    Vector numbers;
    for (std::size_t k = 0; k + 1 < line.size(); ++k) numbers.push_back(std::stod(line[k]));
    ASSERT_EQ(numbers.size(), 8u);
    const std::string& row = table[static_cast<std::size_t>(numbers[0]) - 1];
    const Vector set = line_numbers(row.substr(0, row.find('\t')));
    const std::vector<Vector> reference = scipy_reference(ring, set, "period", "\"end\":5000"),
                              longer = scipy_reference(ring, set, "period", "\"end\":20000");
    ASSERT_EQ(reference.size(), 3u);
    ASSERT_EQ(longer.size(), 3u);
    EXPECT_NEAR(numbers[1], longer[0][0], 1e-6 * longer[0][0]);
    for (int x = 0; x < 3; ++x) {
      const double swing = longer[2][x] - longer[1][x];
      EXPECT_NEAR(reference[1][x], longer[1][x], 1e-7 * swing) << "the reference, min " << x;
      EXPECT_NEAR(reference[2][x], longer[2][x], 1e-7 * swing) << "the reference, max " << x;
      EXPECT_NEAR(numbers[2 + 2 * x], longer[1][x], 1e-6 * swing) << "min " << x;
      EXPECT_NEAR(numbers[3 + 2 * x], longer[2][x], 1e-6 * swing) << "max " << x;
    }
  }
}

}  // namespace

namespace {

// Four mutual repressors (every beta 1, delta_C 0.5 or 1, the others 1, every link alpha
// 1.5, gamma 0.5, eta 4 but eta of D -| B 2 or 4) with their links in two orders, so that
// the roundings of twin productions differ in one: where nodes share an equation (C and D
// at delta_C 1, A with them where their links in are alike, all four at eta 4) the
// trajectory from zero keeps them equal and ends on a saddle between mirrored states. Those
// rows say `unstable-point`, without a state, and list the stable states of the multistart;
// the others never say so.
TEST(StatesSearch, TwinsEndOnTheSaddleBetweenMirroredStates) {
  // source by source, and in an order whose products of the twins' terms are taken in
  // different orders (A into C first, B into D first)
  for (const char* order :
       {"AB AC AD BA BC BD CA CB CD DA DB DC", "AC CB DB AB CA DC BC BD AD CD DA BA"}) {
    SCOPED_TRACE(order);
    ScratchDir dir;
    clear_test_network();
    for (const char* node : {"A", "B", "C", "D"})
      add_test_node(node,
                    {{"beta", {1, 2, 1}}, {"delta", {std::string(node) == "C" ? 0.5 : 1, 2, 1}}});
    std::vector<Ends> links;
    for (std::size_t at = 0; order[at] != '\0'; at += 3) {
      const int s = order[at] - 'A', t = order[at + 1] - 'A';
      // eta of A -| B as well would leave a saddle of the twins' own equations in their way
      const bool varied = s == 3 && t == 1;
      add_test_link(
          std::string(1, order[at]), '-', std::string(1, order[at + 1]),
          {{"alpha", {1.5, 2, 1.5}},
           {"gamma", {0.5, 2, 0.5}},
           {"eta", varied ? std::vector<double>{2, 2, 4} : std::vector<double>{4, 2, 4}}});
      links.push_back({s, t, true});
      if (order[at + 2] == '\0') break;
    }
    number_of_CPUs = 3;
    run_module_and_search(kDefaultStarts);
    const ReferenceModel model = model_of(4, links);
    const std::vector<Row> rows = rows_and_states();
    const std::vector<std::string> table = split_lines(read_file("RESULTS/SteadyState.dat"));
    const std::vector<std::string> status = status_words();
    ASSERT_EQ(rows.size(), 4u);
    ASSERT_EQ(status.size(), rows.size());
    std::vector<Vector> sets;
    for (const Row& row : rows) sets.push_back(row.set);
    const std::vector<std::vector<Vector>> reference = scipy_multistart(model, sets);
    ASSERT_EQ(reference.size(), rows.size());
    int on_the_saddle = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      SCOPED_TRACE("row " + std::to_string(r + 1) + ": " + status[r]);
      const Vector& p = rows[r].set;
      // the classes of twins, a line "end" (read as no number), the end and its largest rate
      const std::vector<Vector> kept = scipy_reference(model, p, "twins");
      ASSERT_GE(kept.size(), 3u);
      const bool twins = kept.size() > 3;
      if (!twins || kept.back()[0] < 0) {
        EXPECT_NE(status[r].rfind("unstable-point", 0), 0u);
        continue;
      }
      ++on_the_saddle;
      EXPECT_EQ(status[r].rfind("unstable-point ", 0), 0u);
      EXPECT_EQ(line_numbers(table[r].substr(table[r].find('\t'))), Vector(4, 0.0));
      EXPECT_GE(rows[r].states.size(), 2u);
      EXPECT_EQ(rows[r].states.size(), reference[r].size());
      for (const Vector& state : reference[r])
        EXPECT_TRUE(listed(rows[r].states, state)) << "missed:" << text(state);
    }
    EXPECT_EQ(on_the_saddle, 2);
  }
}

}  // namespace
