// `validate` outside a working copy: request body, output and exit status. The
// working-copy side is in the scenarios.
#include <gtest/gtest.h>

#include "commands/testing/family_line.h"

namespace wick {
namespace {

// The bodies hold only `levels`, since preview_overlay returns an empty object here. The first
// reply also puts the number 3 among the agent versions to show that it is skipped. The second
// pins that an error diagnostic does not override `ok`: the line is printed and the status stays
// 0. The last case lists no request because validate_filter refuses the path before the client is
// used.
TEST(ValidateCommand, OutsideAWorkingCopy) {
  const std::vector<FamilyCase> cases = {
      {.name = "only levels are sent; ok absent is a failed check",
       .replies = {{200, R"({"checked":{"files":2,"artifacts":1,"agent_versions":["1.2",3,"1.3"]}})"}},
       .requests = {"POST /api/v1/preview/validate"},
       .bodies = {R"({"levels":["syntax","spec","schema"]})"},
       .out = "failed: 2 file(s) changed, 1 artifact(s) rendered for 1.2, 1.3\n",
       .status = 3},
      {.name = "ok true passes whatever the diagnostics say",
       .replies =
           {{200,
             R"({"ok":true,"diagnostics":[{"level":"spec","severity":"error","code":"a.b","message":"m","file":"x.toml"}]})"}},
       .requests = {"POST /api/v1/preview/validate"},
       .bodies = {R"({"levels":["syntax","spec","schema"]})"},
       .out = "error [spec] x.toml: m (a.b)\nok: 0 file(s) changed, 0 artifact(s) rendered\n"},
      {.name = "paths outside a working copy send nothing", .args = {"layers"}, .error = "paths need a working copy"},
  };
  for (const FamilyCase& c : cases) check_family_case("validate", c);
}

}  // namespace
}  // namespace wick
