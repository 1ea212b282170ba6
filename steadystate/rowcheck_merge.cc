#include "steadystate/rowcheck_merge.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char kTable[] = "RESULTS/SteadyState.dat";
const char kCheckedTable[] = "RESULTS/SteadyState.dat.checked";
const char kStatus[] = "RESULTS/SteadyState_status.dat";
const char kUnsettled[] = "uncomplete_runs.par";

// The header the solver writes above its list of unsettled sets.
const char kUnsettledHeader[] =
    "\n\n WARNING ! Steady state not reached. The variable values were still changing less than "
    "100 iterations before the end. You need to modify tmax and time step (h) in the header file "
    "or change the parameter set.  (This is a pure mathematical problem, the ODE simulation "
    "doesn't reach steady-state with the current parametrization).\n\n"
    "Problems with following parameter sets: \n\n\n";

}  // namespace

std::set<std::string> first_pass_unsettled() {
  std::set<std::string> sets;
  std::ifstream in(kUnsettled);
  std::string line;
  while (std::getline(in, line))
    if (line.size() > 1 && line[0] == ' ' &&
        (std::isdigit(static_cast<unsigned char>(line[1])) || line[1] == '-' || line[1] == '.'))
      sets.insert(line);
  return sets;
}

namespace {

struct Verdict {
  std::string outcome = "unchecked";
  std::string fault;
  std::string state;  // " y1 y2 …" of a solved set
};

// "r outcome fault[\tstate]" for row r; unchecked when the line is for another row.
Verdict parse_verdict(const std::string& line, std::int64_t row) {
  Verdict verdict;
  const std::size_t tab = line.find('\t');
  std::istringstream words(line.substr(0, tab));
  std::int64_t r = -1;
  std::string outcome, fault;
  if (!(words >> r >> outcome >> fault) || r != row) return verdict;
  verdict.outcome = outcome;
  verdict.fault = fault;
  if (tab != std::string::npos) verdict.state = line.substr(tab + 1);
  return verdict;
}

}  // namespace

std::string parameter_text(const std::string& row) {
  std::string text = row.substr(0, row.find('\t'));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool all_zero_state(const std::string& row) {
  const std::size_t tab = row.find('\t');
  if (tab == std::string::npos) return false;
  std::istringstream values(row.substr(tab + 1));
  std::string value;
  while (values >> value)
    if (value != "0") return false;
  return true;
}

namespace {

// " 0 0 …" for the nodes of a row.
std::string zero_state(const std::string& row) {
  const std::size_t tab = row.find('\t');
  std::istringstream values(tab == std::string::npos ? "" : row.substr(tab + 1));
  std::string value, zeros;
  while (values >> value) zeros += " 0";
  return zeros;
}

}  // namespace

RowCheckCounts merge_checked_rows(int processes) {
  RowCheckCounts counts;
  const std::set<std::string> unsettled_first = first_pass_unsettled();
  std::vector<std::unique_ptr<std::ifstream>> checked;
  for (int k = 1; k <= processes; ++k)
    checked.push_back(std::make_unique<std::ifstream>("checked_CPU" + std::to_string(k)));

  std::ifstream table(kTable);
  std::ofstream out(kCheckedTable, std::ios::trunc);
  std::ofstream status(kStatus, std::ios::trunc);
  std::vector<std::string> still_unsettled;
  bool changed = false;
  std::string row, line;
  for (std::int64_t r = 0; std::getline(table, row); ++r) {
    Verdict verdict;
    if (processes > 0 && std::getline(*checked[r % processes], line))
      verdict = parse_verdict(line, r);
    const std::string set = parameter_text(row);
    // A row of zeros is a blow-up unless the solver listed the set as unsettled.
    if (verdict.fault == "zero")
      verdict.fault = unsettled_first.count(set) ? "not-settled" : "blow-up";

    std::string written = row;
    if (verdict.outcome == "settled") {
      ++counts.settled;
      status << "settled\n";
    } else if (verdict.outcome == "solved-again") {
      ++counts.solved;
      written = row.substr(0, row.find('\t') + 1) + " " + verdict.state;
      status << "solved-again " << verdict.fault << "\n";
    } else if (verdict.outcome == "oscillation" || verdict.outcome == "unstable-point" ||
               verdict.outcome == "not-converged") {
      ++counts.left;
      written = row.substr(0, row.find('\t') + 1) + " " + zero_state(row);
      still_unsettled.push_back(set);
      status << verdict.outcome << " " << verdict.fault << "\n";
    } else {
      // Not checked: the row stays as the first pass wrote it.
      const bool listed = unsettled_first.count(set) > 0 || all_zero_state(row);
      if (listed) {
        ++counts.left;
        still_unsettled.push_back(set);
      } else {
        ++counts.settled;
      }
      status << "unchecked\n";
    }
    changed = changed || written != row;
    out << written << "\n";
  }
  out.close();
  if (changed)
    std::rename(kCheckedTable, kTable);
  else
    std::remove(kCheckedTable);

  if (still_unsettled.empty()) {
    std::remove(kUnsettled);
  } else {
    std::ofstream list(kUnsettled, std::ios::trunc);
    list << kUnsettledHeader;
    for (const std::string& set : still_unsettled) list << set << "\n";
  }
  return counts;
}
