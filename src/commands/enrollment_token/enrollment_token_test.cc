/*
 * Runs the enrollment token commands in process against a fake server and compares requests,
 * bodies and printed text. Other tests call the snippet renderer directly and put a sample listing
 * through the shared table and JSON checks. The command cases build their expected install text
 * with format_enroll_snippets itself, so its wording is pinned by the golden cases, where it is
 * written out in full.
 */
#include <gtest/gtest.h>

#include "api/testing/hostile_values.h"
#include "commands/enrollment_token/enrollment_token_render.h"
#include "commands/testing/fake_server_context.h"
#include "commands/testing/family_line.h"
#include "commands/testing/listing_renderers.h"
#include "commands/testing/render_harness.h"
#include "core/json.h"
#include "core/json_text.h"
#include "grammar/parse_error.h"

namespace wick {
namespace {

// The body of a create given just a name and a kind. Unset options are still sent: null for the
// optional ones, an empty object for labels and false for requires_approval. The members stand in
// alphabetical order.
const char* kNine = R"({"agent_kind":"telegraf","expires_at":null,"host_kind":null,"labels":{},"max_uses":null,)"
                    R"("mode":null,"name":"ci","owner":null,"requires_approval":false})";

// In text mode the token goes alone to standard output and the note with the install lines to
// standard error, so a script can capture the token by itself. In JSON mode the install lines
// become a member of the printed object, replacing the "old" text the server sent under that name.
TEST(EnrollmentTokenCommand, RequestsAndOutput) {
  const std::string install = format_enroll_snippets("telegraf", "https://fake.example");
  // A repeated label key keeps its last value: a=1 then a=2 sends "2", while b= sends an empty
  // string. The 201 with an empty body supplies no id, so its error uses the typed name and points
  // to the listing. The bad label row lists no requests because the command must fail before it
  // sends one.
  const std::vector<FamilyCase> cases = {
      {.name = "create with defaults: nine members",
       .args = {"create", "ci", "--kind", "telegraf"},
       .replies = {{201, R"({"token":"wke_s","name":"ci","id":"e1"})"}},
       .requests = {"POST /api/v1/enrollment-tokens"},
       .bodies = {kNine},
       .out = "wke_s\n",
       .err = "enrollment token ci (e1): shown once\n\n" + install + "\n"},
      {.name = "create with every option; negative max uses accepted",
       .args = {"create",
                "ci",
                "--kind",
                "vector",
                "--label",
                "a=1",
                "--label",
                "a=2",
                "--label",
                "b=",
                "--host-kind",
                "vm",
                "--owner",
                "ops",
                "--mode",
                "class",
                "--requires-approval",
                "--max-uses",
                "-1",
                "--expires",
                "x"},
       .replies = {{201, R"({"token":"wke_s","install":"old"})"}},
       .requests = {"POST /api/v1/enrollment-tokens"},
       .bodies = {R"({"agent_kind":"vector","expires_at":"x","host_kind":"vm","labels":{"a":"2","b":""},)"
                  R"("max_uses":-1,"mode":"class","name":"ci","owner":"ops","requires_approval":true})"},
       .out = Json{{"install", format_enroll_snippets("vector", "https://fake.example")}, {"token", "wke_s"}}.dump(2) +
              "\n",
       .json = true},
      {.name = "a null reply holds no token to show: an error, in JSON mode too",
       .args = {"create", "ci", "--kind", "telegraf"},
       .replies = {{201, ""}},
       .requests = {"POST /api/v1/enrollment-tokens"},
       .bodies = {kNine},
       .error = "enrollment token ci was created but not shown; find its id with `wickctl enrollment-token list` "
                "and revoke it: the reply holds no token",
       .json = true},
      {.name = "a bad label sends nothing",
       .args = {"create", "ci", "--kind", "telegraf", "--label", "x"},
       .error = "expected KEY=VALUE, got \"x\""},
      {.name = "revoke by name confirms with the id",
       .args = {"revoke", "ci"},
       .replies = {{200, R"({"items":[{"name":"ci","id":"e1"}]})"}, {204, ""}},
       .requests = {"GET /api/v1/enrollment-tokens", "DELETE /api/v1/enrollment-tokens/e1"},
       .out = "revoked enrollment token e1\n"},
  };
  for (const FamilyCase& c : cases) check_family_case("enrollment-token", c);
}

// The note's first line is one line whatever the server names the token:
// only the snippets below it are lines by design.
TEST(EnrollmentTokenCommand, NoteKeepsTheServersNameOnItsLine) {
  const std::string install = format_enroll_snippets("telegraf", "https://fake.example");
  for (const HostileValue& v : hostile_values()) {
    // The literal brings its own quotes and escapes, so it is spliced in as a whole JSON value and
    // the reply still parses.
    const std::string json = json_string_literal(v.raw);
    // One value serves as both name and id, and both must appear in their shown form. The token
    // and the install lines must come out unchanged around them.
    check_family_case("enrollment-token",
                      {.name = v.name.c_str(),
                       .args = {"create", "ci", "--kind", "telegraf"},
                       .replies = {{201, R"({"token": "wke_s", "name": )" + json + R"(, "id": )" + json + "}"}},
                       .requests = {"POST /api/v1/enrollment-tokens"},
                       .bodies = {kNine},
                       .out = "wke_s\n",
                       .err = "enrollment token " + v.shown + " (" + v.shown + "): shown once\n\n" + install + "\n"});
  }
}

// Port 8443 in the server url becomes 8444 in the snippet, and the trailing slash is dropped. The
// logstash kind gets the glimmerwick-agent line, so the url is looked for after --server-url.
TEST(EnrollmentTokenCommand, ListenerPortFollowsTheServerUrl) {
  FakeServerContext f;
  // The test queues its reply through f.fake and the command sends through ctx.client, so both
  // have to name the same transport.
  f.fake = std::make_shared<FakeTransport>("https://h.example:8443/");
  f.ctx.client = f.fake;
  f.fake->reply(201, R"({"token":"wke_s","name":"ci","id":"e1"})");
  ASSERT_TRUE(run_family_line(f.ctx, "enrollment-token", {"create", "ci", "--kind", "logstash"}));
  EXPECT_NE(f.err.text().find("--server-url https://h.example:8444\n"), std::string::npos) << f.err.text();
}

// The first kind differs only in case, the second is unknown and the third is empty; none may fall
// back to a default.
TEST(EnrollmentTokenCommand, KindIsOneOfTheAgentKindsExactly) {
  for (const char* kind : {"Telegraf", "beats", ""}) {
    FakeServerContext f;
    auto result = run_family_line(f.ctx, "enrollment-token", {"create", "ci", "--kind", kind});
    ASSERT_FALSE(result) << kind;
    // A ParseError as the cause shows that the argument itself was refused, not that a request
    // failed.
    EXPECT_NE(result.error().cause<ParseError>(), nullptr) << kind;
  }
}

// Written out by hand so that the expected prompt does not depend on the renderer under test.
constexpr const char* kReadToken =
    "read -rsp 'Enrollment token: ' GLIMMERWICK_ENROLLMENT_TOKEN && echo && export "
    "GLIMMERWICK_ENROLLMENT_TOKEN\n";

// Calling the renderer directly allows kinds that the command line refuses: "Telegraf" is a parse
// error in the test above but gets the glimmerwick-agent line here.
TEST(FormatEnrollSnippets, Golden) {
  struct Case {
    const char* kind;
    const char* url;
    const char* lines;
  };
  const Case cases[] = {
      {"telegraf", "https://gw.example:8444",
       "# enroll (once per machine):\n"
       "sudo --preserve-env=GLIMMERWICK_ENROLLMENT_TOKEN wickctl agent enroll telegraf --agent-url "
       "https://gw.example:8444 --out /etc/telegraf/glimmerwick.env\n"
       "# service:\n"
       "telegraf --config https://gw.example:8444/agent/v1/telegraf/config "
       "--config-url-watch-interval 1m --config-url-retry-attempts -1\n"},
      {"vector", "https://gw.example:8444",
       "# enroll (once per machine): bootstrap, /etc/default/vector, systemd drop-in\n"
       "sudo --preserve-env=GLIMMERWICK_ENROLLMENT_TOKEN wickctl agent enroll vector --agent-url "
       "https://gw.example:8444\n"
       "# service:\n"
       "sudo systemctl daemon-reload && sudo systemctl enable --now vector\n"},
      {"elastic-agent", "https://gw.example:8444",
       "sudo ./elastic-agent install --url=https://gw.example:8444 "
       "--enrollment-token=\"$GLIMMERWICK_ENROLLMENT_TOKEN\"\n"},
      {"glimmerwick-agent", "https://gw.example:8444",
       "sudo --preserve-env=GLIMMERWICK_ENROLLMENT_TOKEN glimmerwick-agent run --server-url "
       "https://gw.example:8444\n"},
      {"logstash", "https://gw.example:8443",
       "sudo --preserve-env=GLIMMERWICK_ENROLLMENT_TOKEN glimmerwick-agent run --server-url "
       "https://gw.example:8443\n"},
      {"Telegraf", "u", "sudo --preserve-env=GLIMMERWICK_ENROLLMENT_TOKEN glimmerwick-agent run --server-url u\n"},
      {"telegraf", "",
       "# enroll (once per machine):\n"
       "sudo --preserve-env=GLIMMERWICK_ENROLLMENT_TOKEN wickctl agent enroll telegraf --agent-url "
       " --out /etc/telegraf/glimmerwick.env\n"
       "# service:\n"
       "telegraf --config /agent/v1/telegraf/config "
       "--config-url-watch-interval 1m --config-url-retry-attempts -1\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_enroll_snippets(c.kind, c.url), std::string(kReadToken) + c.lines) << c.kind << " " << c.url;
  }
}

// One listing row that exercises the cell formats: the labels object prints as env=lab, null as a
// dash, and booleans as yes or no. Columns are as wide as their longest text plus two spaces, so
// the three characters of et1 put NAME at the sixth position.
std::vector<GoldenCase> enrollment_token_cases() {
  return {
      {"enrollment tokens", items_renderer(enrollment_token_columns()),
       R"({"items": [{"id": "et1", "name": "lab", "agent_kind": "telegraf", "mode": "multi",
                      "prefix": "gwe_ab", "labels": {"env": "lab"}, "uses": 3, "max_uses": null,
                      "requires_approval": true, "expires_at": null, "revoked": false}]})",
       "ID   NAME  AGENT KIND  MODE   PREFIX  LABELS   USES  MAX  APPROVAL  EXPIRES  REVOKED\n"
       "et1  lab   telegraf    multi  gwe_ab  env=lab  3     -    yes       -        no\n"},
  };
}

// These three tests share the cases above, so a listing added there is covered by all of them.
TEST(RenderEnrollmentTokens, TableTexts) { expect_table_texts(enrollment_token_cases()); }
TEST(RenderEnrollmentTokens, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(enrollment_token_cases()); }
TEST(RenderEnrollmentTokens, AnyReplyShapeRenders) { expect_any_shape_renders(enrollment_token_cases()); }

}  // namespace
}  // namespace wick
