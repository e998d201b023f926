/*
 * Tests the secret renderers without a server. One list of golden cases pairs each renderer with a
 * reply and its expected text, and the three tests at the end run that same list in table mode, in
 * JSON mode and with replies of other shapes. A case added to the list is therefore covered by all
 * of them.
 */
#include <gtest/gtest.h>

#include "commands/framework/command_context.h"
#include "commands/secret/secret_render.h"
#include "commands/testing/listing_renderers.h"
#include "commands/testing/render_harness.h"
#include "core/json.h"

namespace wick {
namespace {

// Fixes the name so that render_secret_written fits the context-and-reply form that the cases
// share.
Status secret_written_db_password(const CommandContext& ctx, const Json& reply) {
  return render_secret_written(ctx, reply, "db-password");
}

std::vector<GoldenCase> secrets_cases() {
  // The column sets go through items_renderer because they are data, not renderers. Arrays are
  // joined with commas, and an object shows as key=value, so the grant {"teams": ["ops", "dba"]}
  // becomes teams=ops,dba. The empty record shows that each field keeps its line with a dash and
  // that the versions table keeps its headers. In the set case the reply is named other, yet the
  // line must say db-password.
  return {
      {"secret list: references read through pointers", items_renderer(secret_columns()),
       R"({"items": [{"name": "db-password", "owner": "ops", "current_version": 3,
                      "min_assurance": "attested",
                      "referenced_by": {"spec_objects": ["a.toml", "b.toml"], "agents": 12}},
                     {"name": "api-key"}]})",
       "NAME         OWNER  CURRENT  MIN ASSURANCE  SPEC REFS      AGENTS\n"
       "db-password  ops    3        attested       a.toml,b.toml  12\n"
       "api-key      -      -        -              -              -\n"},
      {"secret show", render_secret,
       R"({"name": "db-password", "owner": "ops", "description": "primary database",
           "min_assurance": "attested", "grant": {"teams": ["ops", "dba"]}, "current_version": 2,
           "referenced_by": {"spec_objects": ["a.toml"], "agents": 4},
           "versions": [{"version": 2, "state": "current", "created_by": "ann",
                         "created_at": "2024-05-01T12:34:56.789Z", "comment": "rotated"},
                        {"version": 1, "state": "disabled", "created_by": "bob",
                         "created_at": "2024-04-01T00:00:00Z"}]})",
       "name:            db-password\n"
       "owner:           ops\n"
       "description:     primary database\n"
       "min assurance:   attested\n"
       "grant:           teams=ops,dba\n"
       "current version: 2\n"
       "referenced by:   a.toml\n"
       "agents:          4\n"
       "\n"
       "VERSION  STATE     BY   AT                    COMMENT\n"
       "2        current   ann  2024-05-01T12:34:56Z  rotated\n"
       "1        disabled  bob  2024-04-01T00:00:00Z  -\n"},
      {"secret show of an empty record", render_secret, "{}",
       "name:            -\n"
       "owner:           -\n"
       "description:     -\n"
       "min assurance:   -\n"
       "grant:           -\n"
       "current version: -\n"
       "referenced by:   -\n"
       "agents:          -\n"
       "\n"
       "VERSION  STATE  BY  AT  COMMENT\n"},
      {"secret set names the secret of the command line", secret_written_db_password,
       R"({"name": "other", "version": 4})", "db-password: version 4 written\n"},
      {"secret deliveries: ts in full", items_renderer(secret_delivery_columns()),
       R"({"items": [{"ts": "2024-05-01T12:34:56.789Z", "version": 4, "host": "web-1",
                      "agent_id": "ag-1", "channel": "config", "assurance": "attested"}]})",
       "TIME                      VERSION  HOST   AGENT  CHANNEL  ASSURANCE\n"
       "2024-05-01T12:34:56.789Z  4        web-1  ag-1   config   attested\n"},
  };
}

TEST(RenderSecrets, TableTexts) { expect_table_texts(secrets_cases()); }
TEST(RenderSecrets, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(secrets_cases()); }
// The expected text of a case plays no part in what this is about: a reply of an unexpected shape
// must still render.
TEST(RenderSecrets, AnyReplyShapeRenders) { expect_any_shape_renders(secrets_cases()); }

}  // namespace
}  // namespace wick
