// The floors of the source tree: network → runner → the modules → run. A file
// includes from its own folder and the floors below it, and a module never
// includes another module, so that a module can change without the others.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "testing/helpers.h"

namespace {

const std::map<std::string, int> kFloor = {
    {"network", 0}, {"runner", 1},    {"steadystate", 2}, {"sensitivity", 2},
    {"pca", 2},     {"resultmap", 2}, {"diagram", 2},     {"sbml", 2},
    {"import", 2},  {"report", 2},    {"run", 3},
};

bool is_source(const std::string& name) {
  const auto ends = [&](const std::string& tail) {
    return name.size() > tail.size() &&
           name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
  };
  return (ends(".cc") || ends(".h")) && !ends("_test.cc");
}

TEST(Layout, IncludesPointDownTheFloorsOnly) {
  const std::regex include(R"(#include "([a-z_]+)/[^"]+")");
  int files = 0;
  for (const auto& [folder, floor] : kFloor) {
    for (const std::string& name : list_dir(std::string(PELMARIN_SOURCE_DIR) + "/" + folder)) {
      if (!is_source(name)) continue;
      ++files;
      const std::string text =
          read_file(std::string(PELMARIN_SOURCE_DIR) + "/" + folder + "/" + name);
      for (auto it = std::sregex_iterator(text.begin(), text.end(), include);
           it != std::sregex_iterator(); ++it) {
        const std::string to = (*it)[1];
        const auto target = kFloor.find(to);
        if (target == kFloor.end() || to == folder) continue;
        const std::string where = folder + "/" + name + " includes " + (*it)[0].str();
        EXPECT_LT(target->second, floor) << where;
      }
    }
  }
  EXPECT_GT(files, 50);  // the tree was found
}

}  // namespace
