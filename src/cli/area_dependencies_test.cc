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

// The words of the first call `call`( ... ) in `text`, without the call's
// name: what a CMake line gives a function.
std::vector<std::string> call_words(const std::string& text, const std::string& call, std::size_t from = 0) {
  std::vector<std::string> words;
  const std::size_t start = text.find(call + "(", from);
  if (start == std::string::npos) return words;
  const std::string args = text.substr(start + call.size() + 1, text.find(')', start) - start - call.size() - 1);
  for (std::size_t at = 0; at < args.size();) {
    const std::size_t word = args.find_first_not_of(" \t\n", at);
    if (word == std::string::npos) break;
    const std::size_t end = std::min(args.find_first_of(" \t\n", word), args.size());
    words.push_back(args.substr(word, end - word));
    at = end;
  }
  return words;
}

// The libraries named after `keyword` in `words`, up to the next keyword.
std::set<std::string> named_after(const std::vector<std::string>& words, const std::string& keyword) {
  static const std::set<std::string> kKeywords = {"DEPS", "TEST_DEPS", "NOSAN", "BLACKBOX", "NORMAL_SUITES"};
  std::set<std::string> named;
  bool in_list = false;
  for (const std::string& word : words) {
    if (kKeywords.contains(word)) {
      in_list = word == keyword;
    } else if (in_list) {
      named.insert(word);
    }
  }
  return named;
}

// An area's libraries, as its CMakeLists.txt names them.
struct DeclaredArea {
  std::set<std::string> deps;
  std::set<std::string> test_deps;
};

std::map<std::string, DeclaredArea> declared_area_lines() {
  std::map<std::string, DeclaredArea> areas;
  for (const auto& entry : fs::directory_iterator(kSourceDir)) {
    const fs::path lists = entry.path() / "CMakeLists.txt";
    if (!fs::is_regular_file(lists)) continue;
    const std::string text = read_test_file(lists);
    if (text.find("wick_area(") == std::string::npos) continue;
    const std::vector<std::string> words = call_words(text, "wick_area");
    areas[entry.path().filename().string()] = {named_after(words, "DEPS"), named_after(words, "TEST_DEPS")};
  }
  return areas;
}

// The areas, each with the areas its CMake DEPS name (wick_NAME).
std::map<std::string, std::set<std::string>> declared_areas() {
  std::map<std::string, std::set<std::string>> areas;
  for (const auto& [area, lines] : declared_area_lines()) {
    std::set<std::string>& deps = areas[area];
    for (const std::string& dep : lines.deps) {
      if (dep.starts_with("wick_")) deps.insert(dep.substr(5));
    }
  }
  return areas;
}

// The names `text` includes in quotes (#include "NAME"), in order.
std::vector<std::string> quoted_includes(const std::string& text) {
  std::vector<std::string> names;
  for (std::size_t at = 0; (at = text.find("#include \"", at)) != std::string::npos; ++at) {
    const std::size_t start = at + 10;
    names.push_back(text.substr(start, text.find('"', start) - start));
  }
  return names;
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
    for (const std::string& include : quoted_includes(read_test_file(it->path()))) {
      const std::size_t slash = include.find('/');
      if (slash == std::string::npos) continue;
      const std::string other = include.substr(0, slash);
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

// What a program linking `libraries` can include: "AREA" for an area's
// headers, "AREA/testing" for its test support's, through the libraries
// each of them links in turn.
std::set<std::string> includable_through(const std::set<std::string>& libraries,
                                         const std::map<std::string, DeclaredArea>& areas) {
  // The area a library of `suffix` (test support, a module's entry code)
  // belongs to, or "".
  const auto area_of = [&](const std::string& name, const std::string& suffix) {
    if (!name.ends_with(suffix)) return std::string();
    const std::string area = name.substr(0, name.size() - suffix.size());
    return areas.contains(area) ? area : std::string();
  };
  std::set<std::string> reached;
  std::set<std::string> seen;
  std::vector<std::string> queue(libraries.begin(), libraries.end());
  while (!queue.empty()) {
    const std::string library = queue.back();
    queue.pop_back();
    if (!library.starts_with("wick_") || !seen.insert(library).second) continue;
    const std::string name = library.substr(5);
    if (areas.contains(name)) {
      reached.insert(name);
      queue.insert(queue.end(), areas.at(name).deps.begin(), areas.at(name).deps.end());
    } else if (const std::string area = area_of(name, "_testing"); !area.empty()) {
      // Test support links its area and the area's test dependencies.
      reached.insert(area + "/testing");
      queue.push_back("wick_" + area);
      queue.insert(queue.end(), areas.at(area).test_deps.begin(), areas.at(area).test_deps.end());
    } else if (const std::string area = area_of(name, "_entry"); !area.empty()) {
      // A module's entry code, linked in by programs that run the module in
      // process, links its area.
      queue.push_back("wick_" + area);
    }
  }
  return reached;
}

// What the fuzz target file `file` includes, with the fuzz/ headers it
// includes read in turn: "AREA" or "AREA/testing" for each program header.
void fuzz_includes(const fs::path& file, const std::set<std::string>& area_names, std::set<std::string>& needed,
                   std::set<fs::path>& read) {
  if (!read.insert(file).second) return;
  for (const std::string& name : quoted_includes(read_test_file(file))) {
    const std::size_t slash = name.find('/');
    if (slash == std::string::npos) {
      if (fs::is_regular_file(file.parent_path() / name)) {
        fuzz_includes(file.parent_path() / name, area_names, needed, read);
      }
      continue;
    }
    const std::string area = name.substr(0, slash);
    if (!area_names.contains(area)) continue;
    needed.insert(name.compare(slash, 9, "/testing/") == 0 ? area + "/testing" : area);
  }
}

// A fuzz target is built on its own only by `./dev fuzz`, from the
// libraries its line in fuzz/CMakeLists.txt names; the test runs replay it
// in one program with every target's libraries. So its line must name
// libraries that bring every area its file includes (an area's test
// support by its _testing library), or the fuzzer would not build.
TEST(AreaDependencies, EachFuzzTargetNamesTheLibrariesOfWhatItIncludes) {
  const std::map<std::string, DeclaredArea> areas = declared_area_lines();
  std::set<std::string> area_names;
  for (const auto& [area, lines] : areas) area_names.insert(area);
  const fs::path fuzz_dir = fs::path(WICK_SOURCE_DIR) / "fuzz";
  const std::string lists = read_test_file(fuzz_dir / "CMakeLists.txt");
  std::set<std::string> targets;
  for (std::size_t at = lists.find("\nwick_fuzz_target("); at != std::string::npos;
       at = lists.find("\nwick_fuzz_target(", at + 1)) {
    const std::vector<std::string> words = call_words(lists, "wick_fuzz_target", at);
    ASSERT_FALSE(words.empty());
    const std::string& name = words.front();
    targets.insert(name);
    std::set<std::string> needed;
    std::set<fs::path> read;
    ASSERT_TRUE(fs::is_regular_file(fuzz_dir / (name + ".cc"))) << name;
    fuzz_includes(fuzz_dir / (name + ".cc"), area_names, needed, read);
    const std::set<std::string> reached = includable_through(named_after(words, "DEPS"), areas);
    for (const std::string& include : needed) {
      EXPECT_TRUE(reached.contains(include))
          << "fuzz target " << name << " includes headers of " << include << ", which no library its line names brings";
    }
  }
  // A target file without its line would be neither replayed nor held here.
  for (const auto& entry : fs::directory_iterator(fuzz_dir)) {
    const fs::path& file = entry.path();
    if (file.extension() != ".cc" || file.filename() == "replay_main.cc") continue;
    EXPECT_TRUE(targets.contains(file.stem().string())) << file.filename() << " has no wick_fuzz_target line";
  }
}

}  // namespace
}  // namespace wick
