// The parser against the verdicts of promtool 2.42 on a corpus of
// expressions; with promtool at hand, the recorded verdicts are checked too.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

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

TEST(PromtoolVerdicts, RecordMatchesPromtool) {
  std::string promtool = find_promtool();
  if (promtool.empty()) GTEST_SKIP() << "promtool not found; set WICK_PROMTOOL";
  // The recorded verdicts are those of one release.
  std::string version;
  if (FILE* pipe = popen(("'" + promtool + "' --version 2>&1").c_str(), "r")) {
    char buffer[256];
    if (fgets(buffer, sizeof buffer, pipe)) version = buffer;
    pclose(pipe);
  }
  if (version.find("version 2.42.") == std::string::npos) GTEST_SKIP() << "promtool is not 2.42: " << version;
  auto verdicts = read_verdicts();
  std::string dir_template = (fs::temp_directory_path() / "promql-verdicts-XXXXXX").string();
  ASSERT_NE(mkdtemp(dir_template.data()), nullptr);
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
  ASSERT_FALSE(succeeded.empty()) << "promtool gave no verdicts: " << output.substr(0, 500);
  for (std::size_t i = 0; i < verdicts.size(); ++i) {
    bool accepted = succeeded.count("r" + std::to_string(i) + ".yml") > 0;
    EXPECT_EQ(accepted, verdicts[i].accepted) << verdicts[i].expr;
  }
}

}  // namespace
}  // namespace wick
