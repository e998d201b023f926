/*
 * Checks the table of service accounts and the requests, bodies and messages of `list`, `create`
 * and `delete`. One golden case feeds three render tests, so a change to it reaches the table,
 * JSON and odd-shape checks together. The command cases set scripted replies beside the requests
 * expected for them.
 */
#include <gtest/gtest.h>

#include "commands/service_account/service_account_family.h"
#include "commands/testing/family_line.h"
#include "commands/testing/listing_renderers.h"
#include "commands/testing/render_harness.h"
#include "core/json.h"

namespace wick {
namespace {

// ID is padded to the three characters of `sa1` plus two blanks, and the reply's `+00:00` is
// expected as `Z`.
std::vector<GoldenCase> service_account_render_cases() {
  return {
      {"service accounts", items_renderer(service_account_columns()),
       R"({"items": [{"id": "sa1", "name": "ci", "owner": "ops", "created_at": "2024-05-01T12:34:56+00:00"}]})",
       "ID   NAME  OWNER  CREATED\n"
       "sa1  ci    ops    2024-05-01T12:34:56Z\n"},
  };
}

TEST(ServiceAccountRender, TableTexts) { expect_table_texts(service_account_render_cases()); }
TEST(ServiceAccountRender, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(service_account_render_cases()); }
TEST(ServiceAccountRender, AnyReplyShapeRenders) { expect_any_shape_renders(service_account_render_cases()); }

// Deleting takes two replies because the name is first looked up in the listing: `bot` gives `s1`,
// which the DELETE then names. Two matches, or one without an id, must end after the GET. Options
// left out of `create` go as explicit nulls, and `list` shows a missing owner as `-` and drops the
// fraction `.678`.
TEST(ServiceAccountCommand, RequestsAndOutput) {
  const std::vector<FamilyCase> cases = {
      {.name = "list",
       .args = {"list"},
       .replies = {{200, R"({"items":[{"id":"s1","name":"bot","created_at":"2026-01-02T03:04:05.678Z"}]})"}},
       .requests = {"GET /api/v1/service-accounts"},
       .out = "ID  NAME  OWNER  CREATED\ns1  bot   -      2026-01-02T03:04:05Z\n"},
      {.name = "create with neither option",
       .args = {"create", "bot"},
       .replies = {{201, R"({"id":"s1"})"}},
       .requests = {"POST /api/v1/service-accounts"},
       .bodies = {R"({"description":null,"name":"bot","owner":null})"},
       .out = "created service account bot (s1)\n"},
      {.name = "delete by name confirms with the name",
       .args = {"delete", "bot"},
       .replies = {{200, R"({"items":[{"name":"bot","id":"s1"}]})"}, {204, ""}},
       .requests = {"GET /api/v1/service-accounts", "DELETE /api/v1/service-accounts/s1"},
       .out = "deleted service account bot\n"},
      {.name = "delete refuses a name two accounts share",
       .args = {"delete", "bot"},
       .replies = {{200, R"({"items":[{"name":"bot","id":"s1"},{"name":"bot","id":"s2"}]})"}},
       .requests = {"GET /api/v1/service-accounts"},
       .error = "\"bot\" matches several service accounts; give the id"},
      {.name = "delete of a match without id sends no DELETE",
       .args = {"delete", "bot"},
       .replies = {{200, R"({"items":[{"name":"bot"}]})"}},
       .requests = {"GET /api/v1/service-accounts"},
       .error = "no \"bot\" in /api/v1/service-accounts"},
  };
  for (const FamilyCase& c : cases) check_family_case("service-account", c);
}

}  // namespace
}  // namespace wick
