/*
 * Checks the `token` family against a fake server context instead of the real binary. Command
 * lines are compared by the requests and bodies they send and the text they print, and the listing
 * columns go through the shared render checks.
 */
#include <gtest/gtest.h>

#include "commands/testing/fake_server_context.h"
#include "commands/testing/family_line.h"
#include "commands/testing/listing_renderers.h"
#include "commands/testing/render_harness.h"
#include "commands/token/token_family.h"
#include "core/json.h"

namespace wick {
namespace {

TEST(TokenCommand, RequestsAndOutput) {
  // Replies are listed in the order the command asks for them, so the service account lookup comes
  // before the create. That case's second reply has no name or id, and the note shows `-` for
  // each. The repeated `a,b` role must arrive as two unsplit entries, and the expiry `2027` is
  // passed on as typed. When the lookup finds nothing, the GET must be the only request.
  const std::vector<FamilyCase> cases = {
      {.name = "create: the secret alone on stdout, the note on stderr",
       .args = {"create", "ci", "--role", "a,b", "--role", "a,b"},
       .replies = {{201, R"({"token":"wkt_secret","name":"ci","id":"k1"})"}},
       .requests = {"POST /api/v1/tokens"},
       .bodies = {R"({"expires_at":null,"name":"ci","roles":["a,b","a,b"],"service_account_id":null})"},
       .out = "wkt_secret\n",
       .err = "token ci (k1): shown once, store it now\n"},
      {.name = "create without roles has no roles member; service account looked up",
       .args = {"create", "ci", "--service-account", "bot", "--expires", "2027"},
       .replies = {{200, R"({"items":[{"name":"bot","id":"s1"}]})"}, {201, R"({"token":"wkt_s"})"}},
       .requests = {"GET /api/v1/service-accounts", "POST /api/v1/tokens"},
       .bodies = {R"({"expires_at":"2027","name":"ci","service_account_id":"s1"})"},
       .out = "wkt_s\n",
       .err = "token - (-): shown once, store it now\n"},
      {.name = "create in JSON mode: the whole reply, no note",
       .args = {"create", "ci"},
       .replies = {{201, R"({"token":"wkt_secret"})"}},
       .requests = {"POST /api/v1/tokens"},
       .bodies = {R"({"expires_at":null,"name":"ci","service_account_id":null})"},
       .out = "{\n  \"token\": \"wkt_secret\"\n}\n",
       .json = true},
      {.name = "unknown service account creates nothing",
       .args = {"create", "ci", "--service-account", "bot"},
       .replies = {{200, R"({"items":[]})"}},
       .requests = {"GET /api/v1/service-accounts"},
       .error = "no \"bot\" in /api/v1/service-accounts"},
      {.name = "revoke encodes the id as typed",
       .args = {"revoke", "a b/c"},
       .replies = {{204, ""}},
       .requests = {"DELETE /api/v1/tokens/a%20b%2Fc"},
       .out = "revoked token a b/c\n"},
  };
  for (const FamilyCase& c : cases) check_family_case("token", c);
}

// The note says the secret was shown, so it must not appear when standard output fails.
TEST(TokenCommand, NoNoteWhenTheSecretCannotBeWritten) {
  FakeServerContext f;
  f.out.fail_writes();
  f.fake->reply(201, R"({"token":"wkt_secret","name":"ci","id":"k1"})");
  auto result = run_family_line(f.ctx, "token", {"create", "ci"});
  EXPECT_FALSE(result);
  EXPECT_EQ(f.err.text(), "");
}

// Pairs one reply with its exact table: the roles array is joined with a comma and a true
// `revoked` reads `yes`. The three tests below share it.
std::vector<GoldenCase> token_cases() {
  return {
      {"tokens", items_renderer(token_columns()),
       R"({"items": [{"id": "k1", "name": "ci", "prefix": "gw_1", "owner": "sa1",
                      "roles": ["viewer", "editor"], "expires_at": "2025-01-01T00:00:00Z",
                      "last_used_at": "2024-06-01T10:00:00.1+02:00", "revoked": true}]})",
       "ID  NAME  PREFIX  OWNER  ROLES          EXPIRES               LAST USED             REVOKED\n"
       "k1  ci    gw_1    sa1    viewer,editor  2025-01-01T00:00:00Z  2024-06-01T10:00:00Z  yes\n"},
  };
}

TEST(RenderTokens, TableTexts) { expect_table_texts(token_cases()); }
TEST(RenderTokens, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(token_cases()); }
// The cells must cope with members that are missing or of another type, since the reply comes from
// the server.
TEST(RenderTokens, AnyReplyShapeRenders) { expect_any_shape_renders(token_cases()); }

}  // namespace
}  // namespace wick
