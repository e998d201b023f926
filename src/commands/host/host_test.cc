/*
 * Golden tests of the host renderers. host_cases() pairs a JSON reply with a renderer and the
 * exact text expected, and the same table goes to three harness checks: the text, the JSON output
 * and altered reply shapes. render_host also needs a second document, the matching spec objects,
 * so host_with_matches binds one to give it the two-argument form the table holds. The last test
 * turns this round: the reply stays fixed while the matches document varies.
 */
#include <gtest/gtest.h>

#include "commands/framework/command_context.h"
#include "commands/host/host_render.h"
#include "commands/testing/listing_renderers.h"
#include "commands/testing/render_harness.h"
#include "core/json.h"

namespace wick {
namespace {

// Parses the matches once and keeps them by value in the returned callable, so the renderer stays
// usable after this call ends and no longer needs the text. The text "null" gives a null document,
// which renders as a table without rows.
Renderer host_with_matches(const char* matches) {
  return
      [m = Json::parse(matches)](const CommandContext& ctx, const Json& reply) { return render_host(ctx, reply, m); };
}

// Kept apart so it can be spliced into a host record. It has no version or flags member, hence the
// two "-" cells in the expected row, and a revision of 4 prints as r4.
const char* const kHostAgents =
    R"([{"host_name": "web-1", "kind": "telegraf", "health": "healthy", "sync": "in_sync",
         "desired": {"revision": 4}, "applied": {"revision": 4}}])";

// Columns are as wide as their longest cell or header, so changing one value can shift the spacing
// of a whole expected table. Fractions of a second are cut: 12:34:56.789012+00:00 prints as
// 12:34:56Z. Labels print in key order, so role and env become env=prod,role=web. A host that is
// not a string is dropped before counting, so ["web-1", 7, "web-2"] reports 2.
std::vector<GoldenCase> host_cases() {
  return {
      {"hosts", render_hosts,
       R"({"items": [{"name": "web-1", "kind": "vm", "owner": "ops",
                      "last_seen_at": "2024-05-01T12:34:56.789012+00:00", "labels": {"env": "prod"}},
                     {"name": "db-1"}]})",
       "NAME   KIND  OWNER  LAST SEEN             LABELS\n"
       "web-1  vm    ops    2024-05-01T12:34:56Z  env=prod\n"
       "db-1   -     -      -                     -\n"},
      {"host show: four sections, tables indented",
       host_with_matches(
           R"({"items": [{"path": "hosts/web.toml", "kind": "host_config", "agent_kind": "telegraf",
                          "precedence": 10}]})"),
       std::string(R"({"name": "web-1", "kind": "vm", "owner": "ops", "last_seen_at": "2024-05-01T12:34:56.5Z",
           "label_sources": [{"key": "env", "value": "prod", "source": "inventory", "effective": true}],
           "agents": )") +
           kHostAgents + "}",
       "name:      web-1\n"
       "kind:      vm\n"
       "owner:     ops\n"
       "last seen: 2024-05-01T12:34:56Z\n"
       "\n"
       "labels:\n"
       "  KEY  VALUE  SOURCE     EFFECTIVE\n"
       "  env  prod   inventory  yes\n"
       "\n"
       "agents:\n"
       "  HOST   KIND      VERSION  HEALTH   SYNC     DESIRED  APPLIED  FLAGS\n"
       "  web-1  telegraf  -        healthy  in_sync  r4       r4       -\n"
       "\n"
       "matching spec objects:\n"
       "  PATH            KIND         AGENT KIND  PRECEDENCE\n"
       "  hosts/web.toml  host_config  telegraf    10\n"},
      {"host show of an empty record", host_with_matches("null"), "{}",
       "name:      -\n"
       "kind:      -\n"
       "owner:     -\n"
       "last seen: -\n"
       "\n"
       "labels:\n"
       "  KEY  VALUE  SOURCE  EFFECTIVE\n"
       "\n"
       "agents:\n"
       "  HOST  KIND  VERSION  HEALTH  SYNC  DESIRED  APPLIED  FLAGS\n"
       "\n"
       "matching spec objects:\n"
       "  PATH  KIND  AGENT KIND  PRECEDENCE\n"},
      {"host label", render_host_labels, R"({"name": "web-1", "labels": {"role": "web", "env": "prod"}})",
       "web-1: env=prod,role=web\n"},
      {"host owner: string names only", render_owner_change, R"({"hosts": ["web-1", 7, "web-2"]})",
       "owner changed on 2 host(s)\n"
       "  web-1\n"
       "  web-2\n"},
      {"host owner without hosts", render_owner_change, R"({"hosts": "web-1"})", "owner changed on 0 host(s)\n"},
  };
}

TEST(RenderHost, TableTexts) { expect_table_texts(host_cases()); }
TEST(RenderHost, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(host_cases()); }
TEST(RenderHost, AnyReplyShapeRenders) { expect_any_shape_renders(host_cases()); }

TEST(RenderHost, AnyMatchesShapeRenders) {
  // The host record stays valid throughout, so a failure here points at the handling of the
  // matches.
  for (const Json& matches : shape_variants(Json::parse(R"({"items": [{"path": "a.toml", "precedence": 1}]})"))) {
    const RenderRun run =
        run_renderer([&](const CommandContext& ctx, const Json& reply) { return render_host(ctx, reply, matches); },
                     Json::parse(R"({"name": "web-1"})"), false);
    EXPECT_TRUE(run.status.ok());
    // An empty table still prints its header row, so the title and first header must appear
    // whatever the matches hold.
    EXPECT_NE(run.out.find("matching spec objects:\n  PATH"), std::string::npos);
  }
}

}  // namespace
}  // namespace wick
