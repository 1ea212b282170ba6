// What the page reads from the result files of RESULTS: each reader returns what it found, and
// `found` false when its file is missing.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// One condition without a steady state: its row of RESULTS/SteadyState.dat (from 1), its
// status and its parameter values, as fields.
struct ConditionWithout {
  long long row = 0;
  std::string status;
  std::vector<std::string> parameters;
};

// Whether a status of the check of the rows leaves its condition without a steady state.
bool has_no_steady_state(const std::string& status);

struct SteadyStateSummary {
  bool found = false;                                       // SteadyState_status.dat
  std::vector<std::pair<std::string, long long>> statuses;  // every status, in the table's order
  long long without = 0;  // conditions with no steady state (oscillation, unstable point, …)
  std::vector<ConditionWithout> first_without;
};

// The count of each status of RESULTS/SteadyState_status.dat, and the first `first` conditions
// without a steady state with their parameters from RESULTS/SteadyState.dat.
SteadyStateSummary read_steady_states(std::size_t first);

// Conditions with two or more stable steady states and oscillating ones, from
// RESULTS/SteadyState_states.dat and RESULTS/Oscillations.dat (the states table is not written
// when no search for them was made).
struct MultistabilitySummary {
  bool found = false;
  long long multistable = 0;
  long long oscillating = 0;
  long long unmeasured = 0;  // oscillating conditions without a measured period
};
MultistabilitySummary read_multistability();

// One local sensitivity S of a node to a parameter between two neighbouring conditions.
struct LocalSensitivity {
  double value = 0;
  std::string text;  // as the table writes it
  std::size_t node = 0, parameter = 0;
  std::vector<std::string> start, end;  // the two parameter sets
};

struct LocalSummary {
  bool found = false;
  long long finite = 0, not_finite = 0;
  std::vector<LocalSensitivity> largest;  // by |S|, largest first
};

// The `count` largest finite |S| of RESULTS/Sensitivity.dat.
LocalSummary read_largest_sensitivities(std::size_t count);

// A node's varied parameters by their total index ST, largest first, from
// RESULTS/GlobalSensitivity.dat.
struct NodeRanking {
  std::string node;
  std::vector<std::pair<std::string, std::string>> largest;  // parameter, ST as written
};
struct GlobalIndices {
  bool found = false;
  std::vector<NodeRanking> nodes;  // in the file's order of nodes
  long long conditions = -1;       // the conditions the indices were computed over
};
GlobalIndices read_global_indices(std::size_t per_node);

// The largest finite |S| of each node and parameter of RESULTS/Sensitivity.dat, the `count`
// largest of them, largest first: a node and a parameter appear once.
LocalSummary read_largest_sensitivity_of_each_pair(std::size_t count);

// One condition of RESULTS/SteadyState.dat with what the other tables say of it.
struct ScreenedRow {
  long long row = 0;           // from 1
  std::vector<double> values;  // the parameter columns asked for, in the order asked
  std::vector<double> states;  // every node's steady state (all 0: none was reached)
  std::string status;          // its status in SteadyState_status.dat; empty without one
  int stable_states = -1;      // stable states the search found; -1 when no search was made
};

// Calls `take` on every whole row of RESULTS/SteadyState.dat (`nodes` steady states after the
// parameters), with its status and its count of stable states. False when the table is missing.
bool for_each_condition(const std::vector<std::size_t>& columns, std::size_t nodes,
                        const std::function<void(const ScreenedRow&)>& take);

// The period of every oscillating row of RESULTS/Oscillations.dat (NaN where it could not be
// measured), in the file's order.
struct OscillationPeriods {
  bool found = false;
  std::vector<std::pair<long long, double>> rows;  // row from 1, period
};
OscillationPeriods read_oscillation_periods();

// The pair of varied parameters with the largest finite S2 of any node, from
// RESULTS/GlobalSensitivity_pairs.dat.
struct LargestPair {
  bool found = false;
  std::string node, first, second, s2;  // S2 as written
};
LargestPair read_largest_pair();

// The share of the variance along each principal component of the PCA of a table ("SteadyState"
// or "Sensitivity"): the squares of the standard deviations that R's transcript of the analysis
// (module_PCA/PCA_«table»/runfile_PCA.r.Rout) prints, over their sum. Empty when it holds none.
std::vector<double> read_pca_variance_shares(const std::string& table);
