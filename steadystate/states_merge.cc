#include "steadystate/states_merge.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// One process's answers, read a line ahead: its lines go up with the row.
class Answers {
 public:
  explicit Answers(const std::string& path) : in_(path) { advance(); }
  // The rest of the next line when it is row r's line of `kind`, consumed; or nothing.
  bool take(std::int64_t r, char kind, std::string* rest) {
    const std::string head = std::to_string(r) + " " + kind;
    if (!has_ || line_.compare(0, head.size(), head) != 0) return false;
    *rest = line_.substr(head.size());
    advance();
    return true;
  }

 private:
  void advance() { has_ = static_cast<bool>(std::getline(in_, line_)); }
  std::ifstream in_;
  std::string line_;
  bool has_ = false;
};

}  // namespace

StatesCounts merge_states(int processes, std::int64_t rows, bool searched) {
  StatesCounts counts;
  std::vector<std::unique_ptr<Answers>> answers;
  for (int k = 1; k <= processes; ++k)
    answers.push_back(std::make_unique<Answers>("states_CPU" + std::to_string(k)));
  std::ofstream states;
  if (searched) states.open("RESULTS/SteadyState_states.dat", std::ios::trunc);
  std::ofstream oscillations("RESULTS/Oscillations.dat", std::ios::trunc);
  std::string rest;
  for (std::int64_t r = 0; r < rows; ++r) {
    Answers* mine = processes > 0 ? answers[r % processes].get() : nullptr;
    if (searched) {
      // " n\t state\t state …": the count and the states as the process wrote them
      if (mine && mine->take(r, 'S', &rest) && rest.size() > 1 && rest != " -") {
        states << rest.substr(1) << "\n";
        if (std::stoll(rest.substr(1)) >= 2) ++counts.multistable;
      } else {
        states << "-\n";
      }
    }
    if (mine && mine->take(r, 'O', &rest) && rest != " -") {
      oscillations << r + 1 << rest << "\n";
      ++counts.oscillating;
    }
  }
  return counts;
}
