// Commands that read the base record complete an interrupted update first,
// so that they never act on what the completed update drops.
#include <gtest/gtest.h>

#include "api/testing/scenario.h"
#include "core/testing/temp_dir.h"

namespace wick {
namespace {

// A working copy at r1 recording CS-9, with a journaled checkout of r2
// (which keeps no change set) that a killed writer left to complete.
std::vector<ScenarioFile> interrupted_checkout() {
  return {{".glimmerwick/base.json", R"({"revision": 1, "change_set": {"id": "cs-9", "number": 9}})"},
          {".glimmerwick/journal.json",
           R"({"remove":[],"stage":".stage-Ab12cd","what":"checkout of r2","write":["layers/a.toml"]})"},
          {".glimmerwick/.stage-Ab12cd/base.json", "{\n  \"revision\": 2\n}\n"},
          {".glimmerwick/.stage-Ab12cd/files/layers/a.toml", "r2\n"},
          {"layers/a.toml", "r1\n"}};
}

const char* const kCompleted = "note: completed an interrupted checkout of r2 in {dir}\n";

TEST(SettledReaders, ThePendingUpdateIsCompletedBeforeTheRecordIsRead) {
  const std::string none = std::string(kCompleted) + "error: no change set given and the working copy has none\n";
  std::vector<Scenario> rows;
  for (const char* sub : {"show", "validate", "merge", "close"}) {
    rows.push_back({.name = std::string("changeset ") + sub + " without a number",
                    .args = {"changeset", sub},
                    .files = interrupted_checkout(),
                    .err = none,
                    .status = 2,
                    .check_dir = [](const std::filesystem::path& dir) {
                      EXPECT_FALSE(std::filesystem::exists(dir / ".glimmerwick/journal.json"));
                    }});
  }
  rows.push_back({.name = "log PATH",
                  .args = {"-o", "json", "log", "layers/a.toml", "--limit", "5"},
                  .files = interrupted_checkout(),
                  .exchanges = {{.target = "/api/v1/spec/history?path=layers%2Fa.toml&limit=5",
                                 .reply = json_reply(200, R"({"items":[]})")}},
                  .out = "{\n  \"items\": []\n}\n",
                  .err = kCompleted,
                  .check_dir = [](const std::filesystem::path& dir) {
                    EXPECT_EQ(read_test_file(dir / "layers/a.toml"), "r2\n");
                  }});
  run_scenarios(rows);
}

}  // namespace
}  // namespace wick
