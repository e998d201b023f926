// The areas of the program (src/<area>, each a library with its own
// CMakeLists.txt) depend on what their CMake DEPS name and on nothing
// else, and only the commands and the program's entry print: every area
// found in the tree is held to both, so that a new area or include is held
// without anyone remembering it.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/testing/temp_dir.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

const fs::path kSourceDir = fs::path(WICK_SOURCE_DIR) / "src";

// The areas whose program code may include the printing kit, which turns
// what it is given into lines: those that word and print what the program
// says. Every area below them gives what it knows as data.
const std::set<std::string> kPrintingAreas = {"output", "commands", "cli"};

// The areas, each with the areas its CMake DEPS name (wick_NAME).
std::map<std::string, std::set<std::string>> declared_areas() {
  std::map<std::string, std::set<std::string>> areas;
  for (const auto& entry : fs::directory_iterator(kSourceDir)) {
    const fs::path lists = entry.path() / "CMakeLists.txt";
    if (!fs::is_regular_file(lists)) continue;
    const std::string text = read_test_file(lists);
    const std::size_t call = text.find("wick_area(");
    if (call == std::string::npos) continue;
    const std::string args = text.substr(call, text.find(')', call) - call);
    std::set<std::string>& deps = areas[entry.path().filename().string()];
    bool in_deps = false;
    std::size_t at = 0;
    while (at < args.size()) {
      const std::size_t start = args.find_first_not_of(" \t\n(", at);
      if (start == std::string::npos) break;
      const std::size_t end = std::min(args.find_first_of(" \t\n", start), args.size());
      const std::string word = args.substr(start, end - start);
      at = end;
      if (word == "DEPS" || word == "TEST_DEPS" || word == "NOSAN" || word == "BLACKBOX") {
        in_deps = word == "DEPS";
      } else if (in_deps && word.starts_with("wick_")) {
        deps.insert(word.substr(5));
      }
    }
  }
  return areas;
}

// The other areas the program code of `area` includes: its sources but its
// tests, benchmarks, test support and test data.
std::set<std::string> included_areas(const std::string& area, const std::set<std::string>& all) {
  std::set<std::string> included;
  for (auto it = fs::recursive_directory_iterator(kSourceDir / area); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && (name == "testing" || name == "testdata")) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file() || name.ends_with("_test.cc") || name.ends_with("_bench.cc") ||
        !(name.ends_with(".cc") || name.ends_with(".h"))) {
      continue;
    }
    const std::string text = read_test_file(it->path());
    for (std::size_t at = 0; (at = text.find("#include \"", at)) != std::string::npos; ++at) {
      const std::size_t start = at + 10;
      const std::size_t slash = text.find('/', start);
      const std::size_t quote = text.find('"', start);
      if (slash == std::string::npos || slash > quote) continue;
      const std::string other = text.substr(start, slash - start);
      if (other != area && all.contains(other)) included.insert(other);
    }
  }
  return included;
}

TEST(AreaDependencies, EachAreaIncludesWhatItsDepsNameAndNothingElse) {
  const std::map<std::string, std::set<std::string>> areas = declared_areas();
  ASSERT_TRUE(areas.contains("workcopy"));
  std::set<std::string> names;
  for (const auto& [area, deps] : areas) names.insert(area);
  for (const auto& [area, deps] : areas) {
    std::set<std::string> declared;
    for (const std::string& dep : deps) {
      if (names.contains(dep)) declared.insert(dep);
    }
    EXPECT_EQ(included_areas(area, names), declared) << area;
  }
}

TEST(AreaDependencies, OnlyTheAreasThatPrintIncludeThePrintingKit) {
  const std::map<std::string, std::set<std::string>> areas = declared_areas();
  std::set<std::string> names;
  for (const auto& [area, deps] : areas) names.insert(area);
  for (const auto& [area, deps] : areas) {
    if (kPrintingAreas.contains(area)) continue;
    EXPECT_FALSE(included_areas(area, names).contains("output")) << area << " includes the printing kit";
    EXPECT_FALSE(deps.contains("output")) << area << " depends on the printing kit";
  }
}

}  // namespace
}  // namespace wick
