/*
 * Compares the target renderers and the table builders with fixed texts, without a server. One
 * list of cases, each a renderer, a reply and its expected text, feeds the three RenderTargets
 * tests, so a case added there is picked up by all of them. format_targets and target_row are then
 * tested directly, with odd shapes that the replies in the list do not contain.
 */
#include <gtest/gtest.h>

#include "commands/framework/command_context.h"
#include "commands/targets/targets_render.h"
#include "commands/testing/listing_renderers.h"
#include "commands/testing/render_harness.h"
#include "core/json.h"

namespace wick {
namespace {

// Adapts render_target_set to the two-argument Renderer by fixing with_version. The flag is
// captured by value because the returned function outlives this call.
Renderer target_set(bool with_version) {
  return [with_version](const CommandContext& ctx, const Json& reply) {
    return render_target_set(ctx, reply, with_version);
  };
}

// Spliced into both target set replies. Their expected texts call format_targets on the same
// value, so those cases pin the field block and the empty line, while the table's own layout is
// pinned by FormatTargets.Golden.
const char* const kTargets = R"([{"key": "k1", "address": "10.0.0.1", "attrs": {"zone": "eu"}}])";

// Times differ by renderer: the listings cut 12:34:56.5Z to 12:34:56Z, while a kept version keeps
// 12:34:56.789Z whole. "uses" appears once as a list and once as the number 2, and both must
// print. In the diff, the new attributes of k1 come out as rack=r2,zone=us, and the empty
// attributes of k2 as "-".
std::vector<GoldenCase> targets_cases() {
  return {
      {"target sets", items_renderer(target_set_columns()),
       R"({"items": [{"name": "edge", "owner": "net", "source": "connection", "connection": "cmdb",
                      "version": {"version": 4, "count": 120}, "uses": ["snmp.toml"]}]})",
       "NAME  OWNER  SOURCE      CONNECTION  VERSION  TARGETS  USES\n"
       "edge  net    connection  cmdb        4        120      snmp.toml\n"},
      {"target set", target_set(false),
       std::string(R"({"name": "edge", "owner": "net", "source": "push", "version": {"version": 4},
           "total": 1, "uses": 2, "held_run": null, "targets": )") +
           kTargets + "}",
       std::string("name:       edge\n"
                   "owner:      net\n"
                   "source:     push\n"
                   "connection: -\n"
                   "version:    4\n"
                   "targets:    1\n"
                   "uses:       2\n"
                   "held run:   -\n"
                   "\n") +
           format_targets(Json::parse(kTargets))},
      {"target set version: created in full", target_set(true),
       std::string(R"({"version": 3, "count": 1, "created_at": "2024-05-01T12:34:56.789Z", "targets": )") + kTargets +
           "}",
       std::string("version: 3\n"
                   "targets: 1\n"
                   "created: 2024-05-01T12:34:56.789Z\n"
                   "\n") +
           format_targets(Json::parse(kTargets))},
      {"target versions", items_renderer(target_version_columns()),
       R"({"items": [{"version": 4, "count": 120, "run_id": "run-3", "created_at": "2024-05-01T12:34:56.5Z"}]})",
       "VERSION  TARGETS  RUN    CREATED\n"
       "4        120      run-3  2024-05-01T12:34:56Z\n"},
      {"target diff", render_target_diff,
       R"({"against": 3, "version": 4,
           "added": [{"key": "k9", "attrs": {"zone": "eu"}}],
           "removed": [{"key": "k2", "attrs": {}}],
           "changed": [{"before": {"key": "k1", "attrs": {"zone": "eu"}},
                        "after": {"key": "k1", "attrs": {"rack": "r2", "zone": "us"}}}]})",
       "v3 \u2192 v4\n"
       "+ k9 zone=eu\n"
       "- k2 -\n"
       "~ k1 zone=eu \u2192 rack=r2,zone=us\n"},
      {"target diff without changes", render_target_diff,
       R"({"against": 3, "version": 4, "added": [], "removed": [], "changed": []})", "v3 \u2192 v4\n"},
      {"target runs", items_renderer(target_run_columns()),
       R"({"items": [{"id": "run-3", "trigger": "push", "state": "applied",
                      "effect": {"targets": {"count": 120, "added": 2, "removed": 1, "version": 4}},
                      "created_at": "2024-05-01T12:34:56.5Z"}]})",
       "RUN    TRIGGER  STATE    TARGETS  ADDED  REMOVED  VERSION  CREATED\n"
       "run-3  push     applied  120      2      1        4        2024-05-01T12:34:56Z\n"},
  };
}

TEST(RenderTargets, TableTexts) { expect_table_texts(targets_cases()); }
// Takes the same replies in JSON mode, where the cases' table texts do not apply.
TEST(RenderTargets, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(targets_cases()); }
TEST(RenderTargets, AnyReplyShapeRenders) { expect_any_shape_renders(targets_cases()); }

TEST(FormatTargets, Golden) {
  struct Case {
    const char* name;
    const char* targets;
    const char* text;
  };
  // In the first case only k2 has a rack, so k1 shows "-" under RACK. In the second, sorting comes
  // before upper-casing: Z, b, n, ß by bytes, then headers Z, B, N, SS. The number under "n" still
  // creates its column but prints as "-", and the list-valued attrs and the bare string "t" add no
  // columns yet keep their rows. Anything other than an array gives the header line alone.
  const Case cases[] = {
      {"attribute columns from every target",
       R"([{"key": "k1", "address": "10.0.0.1", "name": "a", "attrs": {"zone": "eu"}},
           {"key": "k2", "address": "10.0.0.2", "attrs": {"rack": "r1", "zone": "us"}}])",
       "KEY  ADDRESS   NAME  RACK  ZONE\n"
       "k1   10.0.0.1  a     -     eu\n"
       "k2   10.0.0.2  -     r1    us\n"},
      {"columns sorted by the names' bytes, headers upper-cased after",
       R"([{"attrs": {"b": "1", "ß": "3", "Z": "2", "n": 7}}, {"attrs": ["x"]}, "t"])",
       "KEY  ADDRESS  NAME  Z  B  N  SS\n"
       "-    -        -     2  1  -  3\n"
       "-    -        -     -  -  -  -\n"
       "-    -        -     -  -  -  -\n"},
      {"no targets", "[]", "KEY  ADDRESS  NAME\n"},
      {"not an array", R"({"attrs": {"zone": "eu"}})", "KEY  ADDRESS  NAME\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_targets(Json::parse(c.targets)), c.text) << c.name;
}

TEST(TargetRow, KeyAddressNameThenAttributes) {
  const std::vector<std::string> attributes = {"region", "rack", "zone", "empty"};
  const Json target =
      Json::parse(R"({"key":"k1","address":"10.0.0.1:161","attrs":{"region":"eu","rack":7,"zone":null,"empty":""}})");
  // The number 7 and the null both become "-", while the empty string stays empty.
  EXPECT_EQ(target_row(target, attributes), (TableRow{"k1", "10.0.0.1:161", "-", "eu", "-", "-", ""}));
  // Without attrs the row still has a cell for the requested column, so its width stays at three
  // plus one.
  EXPECT_EQ(target_row(Json::parse(R"({"name":"n"})"), {"region"}), (TableRow{"-", "-", "n", "-"}));
}

}  // namespace
}  // namespace wick
