/*
 * Checks the command as a whole, with a canned reply and the request it must send, and then its
 * table alone, where releases_cases() feeds three tests.
 */
#include <gtest/gtest.h>

#include "commands/releases/releases_family.h"
#include "commands/testing/family_line.h"
#include "commands/testing/listing_renderers.h"
#include "commands/testing/render_harness.h"
#include "core/json.h"

namespace wick {
namespace {

TEST(ReleasesCommand, ReadsOnePage) {
  // The reply carries a next_cursor, yet a single request is expected: the list is not paged.
  check_family_case("releases",
                    {.name = "releases",
                     .replies = {{200, R"({"items":[{"agent_kind":"vector","revision":3}],"next_cursor":"x"})"}},
                     .requests = {"GET /api/v1/releases"},
                     .out = "AGENT KIND  REVISION  ROLLOUT  SET\nvector      3         -        -\n"});
}

// The columns come from release_columns(), the same list the command prints with, so a change
// there shows up in these expected texts.
std::vector<GoldenCase> releases_cases() {
  return {
      {"releases: set_at cut", items_renderer(release_columns()),
       R"({"items": [{"agent_kind": "vector", "revision": 42, "rollout_id": "ro-7",
                      "set_at": "2024-05-01T12:34:56.789+02:00"}]})",
       "AGENT KIND  REVISION  ROLLOUT  SET\n"
       "vector      42        ro-7     2024-05-01T12:34:56Z\n"},
  };
}

TEST(RenderReleases, TableTexts) { expect_table_texts(releases_cases()); }
TEST(RenderReleases, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(releases_cases()); }
TEST(RenderReleases, AnyReplyShapeRenders) { expect_any_shape_renders(releases_cases()); }

}  // namespace
}  // namespace wick
