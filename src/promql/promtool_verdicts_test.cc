// The parser against the verdicts of promtool 2.42 on a corpus of
// expressions; with promtool at hand, the recorded verdicts are checked too.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/json.h"
#include "promql/check_promql.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

struct Verdict {
  bool accepted;
  std::string expr;
};

std::vector<Verdict> read_verdicts() {
  std::ifstream in(std::string(WICK_SOURCE_DIR) + "/src/promql/testdata/promtool_verdicts.txt");
  std::vector<Verdict> verdicts;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    verdicts.push_back({line.rfind("ok", 0) == 0, nlohmann::json::parse(line.substr(4)).get<std::string>()});
  }
  return verdicts;
}

TEST(PromtoolVerdicts, ParserAgreesWithEachRecordedVerdict) {
  auto verdicts = read_verdicts();
  ASSERT_FALSE(verdicts.empty());
  for (const auto& v : verdicts) {
    auto error = check_promql(v.expr);
    EXPECT_EQ(!error.has_value(), v.accepted) << v.expr << (error ? "\n  refused: " + *error : "");
  }
}

// promtool from WICK_PROMTOOL (the test set-up puts it there), else PATH.
std::string find_promtool() {
  if (const char* env = std::getenv("WICK_PROMTOOL"); env && *env && fs::exists(env)) return env;
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (!dir.empty() && fs::exists(fs::path(dir) / "promtool")) return (fs::path(dir) / "promtool").string();
  }
  return "";
}

// promtool's verdict on each expression, or nothing when promtool 2.42 is
// not at hand.
std::optional<std::vector<bool>> promtool_verdicts(const std::vector<Verdict>& verdicts) {
  std::string promtool = find_promtool();
  if (promtool.empty()) return std::nullopt;
  // The recorded verdicts are those of one release.
  std::string version;
  if (FILE* pipe = popen(("'" + promtool + "' --version 2>&1").c_str(), "r")) {
    char buffer[256];
    if (fgets(buffer, sizeof buffer, pipe)) version = buffer;
    pclose(pipe);
  }
  if (version.find("version 2.42.") == std::string::npos) return std::nullopt;
  std::string dir_template = (fs::temp_directory_path() / "promql-verdicts-XXXXXX").string();
  if (mkdtemp(dir_template.data()) == nullptr) return std::nullopt;
  fs::path dir = dir_template;
  std::string command = "'" + promtool + "' check rules";
  for (std::size_t i = 0; i < verdicts.size(); ++i) {
    // JSON is YAML, so each expression is written without YAML quoting.
    nlohmann::json rules = {{"groups", {{{"name", "g"}, {"rules", {{{"alert", "A"}, {"expr", verdicts[i].expr}}}}}}}};
    fs::path file = dir / ("r" + std::to_string(i) + ".yml");
    std::ofstream(file) << rules.dump();
    command += " '" + file.string() + "'";
  }
  command += " 2>/dev/null";
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
  }
  fs::remove_all(dir);
  std::set<std::string> succeeded;
  std::istringstream lines(output);
  std::string line, checking;
  while (std::getline(lines, line)) {
    if (line.rfind("Checking ", 0) == 0) checking = line.substr(9);
    if (line.find("SUCCESS") != std::string::npos) succeeded.insert(fs::path(checking).filename().string());
  }
  std::vector<bool> accepted;
  for (std::size_t i = 0; i < verdicts.size(); ++i) {
    accepted.push_back(succeeded.count("r" + std::to_string(i) + ".yml") > 0);
  }
  return accepted;
}

TEST(PromtoolVerdicts, RecordMatchesPromtool) {
  auto verdicts = read_verdicts();
  auto accepted = promtool_verdicts(verdicts);
  if (!accepted) GTEST_SKIP() << "promtool 2.42 not found; set WICK_PROMTOOL";
  ASSERT_TRUE(std::count(accepted->begin(), accepted->end(), true) > 0) << "promtool accepted nothing";
  for (std::size_t i = 0; i < verdicts.size(); ++i) {
    EXPECT_EQ((*accepted)[i], verdicts[i].accepted) << verdicts[i].expr;
  }
}

std::string repeated(std::string_view unit, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += unit;
  return out;
}

std::string matcher(const std::string& pattern) { return "x{a=~" + nlohmann::json(pattern).dump() + "}"; }

// Expressions too long to record one a line: the limits of Go's regular
// expressions on either side. The parser must agree; so must promtool.
std::vector<Verdict> limit_verdicts() {
  const auto nested = [](std::string_view open, const std::string& inner, std::string_view close, int depth) {
    return repeated(open, depth) + inner + repeated(close, depth);
  };
  return {
      // Height: 998 groups, the anchoring concatenation and the literal.
      {true, matcher(nested("(", "a", ")", 998))},
      {false, matcher(nested("(", "a", ")", 999))},
      {true, matcher(nested("(?:", "a", ")*", 998))},
      {false, matcher(nested("(?:", "a", ")*", 999))},
      // Program size: 1000 * 3 * n + 2 instructions, at most 3355443.
      {true, matcher("(?:" + repeated("a*", 1118) + "){1000}")},
      {false, matcher("(?:" + repeated("a*", 1119) + "){1000}")},
      {true, matcher("(?:" + repeated("[a-z]", 3355) + "){1000}")},
      {false, matcher("(?:" + repeated("[a-z]", 3356) + "){1000}")},
      // Runes: a literal counted three times on each level, at most 32 Mi.
      {true, matcher(nested("(?:", repeated("a", 1024), ")", 10921))},
      {false, matcher(nested("(?:", repeated("a", 1024), ")", 10922))},
      // A repeated class is one class, however many ranges it has.
      {true, matcher("\\pL{450}")},
      {true, matcher("(?:\\pL{1000})*")},
      {true, matcher("(?:" + repeated("\\pL", 1000) + ")")},
  };
}

TEST(PromtoolVerdicts, LimitsOfRegularExpressions) {
  auto verdicts = limit_verdicts();
  for (const auto& v : verdicts) {
    auto error = check_promql(v.expr);
    EXPECT_EQ(!error.has_value(), v.accepted)
        << v.expr.substr(0, 80) << (error ? "\n  refused: " + error->substr(0, 200) : "");
  }
  auto accepted = promtool_verdicts(verdicts);
  if (!accepted) GTEST_SKIP() << "promtool 2.42 not found; set WICK_PROMTOOL";
  for (std::size_t i = 0; i < verdicts.size(); ++i) {
    EXPECT_EQ((*accepted)[i], verdicts[i].accepted) << verdicts[i].expr.substr(0, 80);
  }
}

}  // namespace
}  // namespace wick
