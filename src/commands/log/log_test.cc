/*
 * Renders one scripted reply through the log table functions, with and without a path, and
 * compares the text with golden tables. The same cases also feed the JSON mode check and the check
 * with replies of other shapes, so a case added to the list is covered by all three tests.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/framework/command_context.h"
#include "commands/log/log_render.h"
#include "commands/testing/listing_renderers.h"
#include "commands/testing/render_harness.h"

namespace wick {
namespace {

// Only the presence of the path matters here, not its text. The lambda captures the flag by value
// because the renderer outlives this call.
Renderer spec_log(std::optional<std::string> path) {
  const bool with_change = path.has_value();
  return rows_renderer(spec_log_headers(with_change),
                       [with_change](const Json& entry) { return spec_log_row(entry, with_change); });
}

const char* const kLogReply =
    R"({"items": [{"revision": 42, "created_at": "2024-05-01T12:34:56.789+02:00", "created_by": "ann",
                   "change_set": 12, "change": "modified", "message": "raise interval"},
                  {"revision": 41, "created_by": "bob", "change_set": 11.0, "message": "init"},
                  {"change_set": "12"}]})";

// Neither 11.0 nor "12" counts as an integer change set, so both show "-", while a missing
// revision shows as "rnull". Column widths follow the widest cell, so the reply without items
// leaves bare headers.
std::vector<GoldenCase> spec_log_cases() {
  return {
      {"log of the whole spec: no CHANGE column", spec_log(std::nullopt), kLogReply,
       "REVISION  CREATED               AUTHOR  CHANGE SET  MESSAGE\n"
       "r42       2024-05-01T12:34:56Z  ann     CS-12       raise interval\n"
       "r41       -                     bob     -           init\n"
       "rnull     -                     -       -           -\n"},
      {"log of one file: CHANGE before MESSAGE", spec_log("agents/web.toml"), kLogReply,
       "REVISION  CREATED               AUTHOR  CHANGE SET  CHANGE    MESSAGE\n"
       "r42       2024-05-01T12:34:56Z  ann     CS-12       modified  raise interval\n"
       "r41       -                     bob     -           -         init\n"
       "rnull     -                     -       -           -         -\n"},
      {"log without items", spec_log(std::nullopt), "{}", "REVISION  CREATED  AUTHOR  CHANGE SET  MESSAGE\n"},
  };
}

TEST(RenderSpecLog, TableTexts) { expect_table_texts(spec_log_cases()); }
TEST(RenderSpecLog, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(spec_log_cases()); }
TEST(RenderSpecLog, AnyReplyShapeRenders) { expect_any_shape_renders(spec_log_cases()); }

}  // namespace
}  // namespace wick
