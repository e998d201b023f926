// `validate` inside a working copy: the real binary and the scripted server.
#include <gtest/gtest.h>

#include "commands/testing/preview_fixtures.h"

namespace wick {
namespace {

// In the first scenario two spellings of layers/a.toml become one filter entry. Of the four
// diagnostics, the one in that file and the one without a file are printed; the error in
// layers/c.toml becomes "1 error(s) in other files" and the warning there goes uncounted. The
// replies have no `checked` member, so both totals print as 0. In the second, `Error` with a
// capital is no known severity, so that entry is printed last although it came first, and is not
// counted as hidden.
TEST(ValidateScenarios, InsideAWorkingCopy) {
  // The last three scenarios list no exchange, as each fails before the POST. The one with the
  // \xff file pins an order: layers/zz.toml does not exist either, yet the UTF-8 error of
  // layers/a.toml is reported, because run_validate_command calls preview_overlay before
  // validate_filter. Swapping those calls would change the message.
  run_scenarios({
      {.name = "validate filters by PATHS and counts the hidden errors",
       .args = {"validate", "layers/a.toml", "./layers/a.toml"},
       .files = preview_working_copy(),
       .exchanges = {preview_post("/api/v1/preview/validate",
                                  std::string("{") + kOverlay + R"(,"levels":["syntax","spec","schema"]})",
                                  R"({"ok":false,"diagnostics":[
                              {"level":"spec","severity":"error","code":"a.b","message":"here","file":"layers/a.toml"},
                              {"level":"spec","severity":"error","code":"a.b","message":"there","file":"layers/c.toml"},
                              {"level":"spec","severity":"warning","code":"a.b","message":"w","file":"layers/c.toml"},
                              {"level":"spec","severity":"error","code":"a.b","message":"nowhere"}]})")},
       .out = "error [spec] layers/a.toml: here (a.b)\nerror [spec] nowhere (a.b)\n"
              "failed: 0 file(s) changed, 0 artifact(s) rendered; 1 error(s) in other files\n",
       .status = 3},
      {.name = "a diagnostic that does not read is shown whatever its file, after those that read",
       .args = {"validate", "layers/a.toml"},
       .files = preview_working_copy(),
       .exchanges = {preview_post("/api/v1/preview/validate",
                                  std::string("{") + kOverlay + R"(,"levels":["syntax","spec","schema"]})",
                                  R"({"ok":false,"diagnostics":[
                              {"level":"spec","severity":"Error","code":"a.b","message":"x","file":"layers/c.toml"},
                              {"level":"spec","severity":"error","code":"a.b","message":"here","file":"layers/a.toml"}]})")},
       .out = "error [spec] layers/a.toml: here (a.b)\n"
              "unreadable diagnostic 1: unknown variant `Error`, expected one of `error`, `warning`, `info`; it "
              "reads: [spec] layers/c.toml: x (a.b)\n"
              "failed: 0 file(s) changed, 0 artifact(s) rendered\n",
       .status = 3},
      {.name = "a path that names nothing sends nothing",
       .args = {"validate", "layers/zz.toml"},
       .files = preview_working_copy(),
       .err = "error: layers/zz.toml does not exist in the working copy\n",
       .status = 1},
      {.name = "the working copy is read before PATHS are checked",
       .args = {"validate", "layers/zz.toml"},
       .files = preview_working_copy("\xff\n"),
       .err = "error: layers/a.toml: file is not UTF-8 text\n",
       .status = 1},
      {.name = "a path outside the working copy",
       .args = {"validate", "/"},
       .files = preview_working_copy(),
       .err = "error: / is outside the working copy {dir}\n",
       .status = 1},
  });
}

}  // namespace
}  // namespace wick
