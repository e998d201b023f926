// `spec` in process against scripted replies: the rules as the server words
// them, and a pull the server refuses. Pulls into new and existing working
// copies, their guards and damaged archives are checked end to end in
// spec_scenario_test.cc; pulls killed part way in
// interrupted_commands_test.cc.
#include <filesystem>

#include <gtest/gtest.h>

#include "commands/testing/family_line.h"
#include "core/testing/temp_dir.h"

namespace wick {
namespace {

TEST(SpecCommand, Rules) {
  const char* const get = "GET /api/v1/spec/rules";
  const std::vector<FamilyCase> cases = {
      {.name = "the text as sent",
       .args = {"rules"},
       .replies = {{200, "groups:\n- name: a\n"}},
       .requests = {get},
       .out = "groups:\n- name: a\n"},
      {.name = "control characters of the reply are escaped",
       .args = {"rules"},
       .replies = {{200, "groups: []\x1b[2J\n"}},
       .requests = {get},
       .out = "groups: []\\x1b[2J\n"},
      {.name = "bytes that are not UTF-8 print nothing",
       .args = {"rules"},
       .replies = {{200, "groups: \xff\n"}},
       .requests = {get},
       .error = "stream did not contain valid UTF-8"},
      {.name = "a refusal prints nothing",
       .args = {"rules"},
       .replies = {{403, R"({"title": "Forbidden", "detail": "no"})"}},
       .requests = {get},
       .error = "403 no"},
  };
  for (const FamilyCase& c : cases) check_family_case("spec", c);
}

TEST(SpecCommand, APullOfARevisionTheServerRefusesWritesNothing) {
  TempDir dir;
  check_family_case("spec", {.name = "archive refused",
                             .args = {"pull", "fresh", "--revision", "9"},
                             .replies = {{404, R"({"title": "Not Found", "detail": "no revision 9"})"}},
                             .requests = {"GET /api/v1/spec/revisions/9/archive"},
                             .error = "404 no revision 9",
                             .cwd = dir.path().string()});
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "fresh/.glimmerwick/base.json"));
}

}  // namespace
}  // namespace wick
