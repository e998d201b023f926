/*
 * Tests the pin commands at two levels. The family cases take a command line through to the
 * requests sent and the text printed, with scripted replies in place of a server. The golden cases
 * give replies directly to the printers, and one list of them serves three checks: the text, the
 * JSON mode and replies of other shapes.
 */
#include <gtest/gtest.h>

#include "commands/pin/pin_render.h"
#include "commands/testing/family_line.h"
#include "commands/testing/listing_renderers.h"
#include "commands/testing/render_harness.h"
#include "core/json.h"

namespace wick {
namespace {

// Covers both targets of `create`, its refusals, `delete` and `list`. The agent case needs two
// replies, since the host is looked up before the pin is posted: the id `a-7` from the first reply
// is what the body of the second request carries. The `list` reply has a `next_cursor`, yet one
// GET is expected.
TEST(PinCommand, RequestsAndOutput) {
  // Replies are given in the order of the requests they answer. The five cases with an `error`
  // have no replies, as each fails before a request is made. Bodies are compared as text, with
  // members in alphabetical order, so a new member of the body has to be added at its sorted
  // place.
  const std::vector<FamilyCase> cases = {
      {.name = "a selector pin keeps repeated kinds and sends unset times as null",
       .args = {"create", "--revision", "9", "--selector", "env=prod", "--kind", "telegraf", "--kind", "vector",
                "--kind", "telegraf", "--reason", "freeze"},
       .replies = {{201, R"({"id":"p1","revision":9,"agents":4})"}},
       .requests = {"POST /api/v1/pins"},
       .bodies =
           {R"({"agent_kinds":["telegraf","vector","telegraf"],"expires_at":null,"reason":"freeze","revision":9,"selector":{"matchLabels":{"env":"prod"}},"starts_at":null})"},
       .out = "pin p1 to r9: 4 agent(s)\n"},
      {.name = "an agent pin copies the agent's id",
       .args = {"create", "--revision", "9", "--agent", "web 1", "--reason", "r", "--from", "2026-01-01T00:00:00Z",
                "--until", "later"},
       .replies = {{200, R"({"name":"web 1","agents":[{"id":"a-7","kind":"vector"}]})"},
                   {201, R"({"id":"p2","revision":9,"agents":1})"}},
       .requests = {"GET /api/v1/hosts/web%201", "POST /api/v1/pins"},
       .bodies =
           {R"({"agent_id":"a-7","expires_at":"later","reason":"r","revision":9,"starts_at":"2026-01-01T00:00:00Z"})"},
       .out = "pin p2 to r9: 1 agent(s)\n"},
      {.name = "a selector pin without --kind fails before the selector is parsed",
       .args = {"create", "--revision", "1", "--selector", "((", "--reason", "r"},
       .error = "a selector pin needs --kind"},
      {.name = "an unparsable selector sends nothing",
       .args = {"create", "--revision", "1", "--selector", "a in (", "--kind", "vector", "--reason", "r"},
       .error = "invalid selector: unbalanced ("},
      {.name = "an agent pin with two kinds sends nothing",
       .args = {"create", "--revision", "1", "--agent", "h", "--kind", "vector", "--kind", "telegraf", "--reason", "r"},
       .error = "an agent pin takes one --kind"},
      {.name = "neither selector nor agent",
       .args = {"create", "--revision", "1", "--kind", "vector", "--reason", "r"},
       .error = "give --selector with --kind, or --agent HOST"},
      {.name = "a missing revision is a reading error",
       .args = {"create", "--selector", "a=b", "--kind", "vector", "--reason", "r"},
       .error = "error: the following required argument was not provided: revision\n"},
      {.name = "delete ignores the reply and confirms with the id as typed",
       .args = {"delete", "a/b"},
       .replies = {{200, R"({"whatever":1})"}},
       .requests = {"DELETE /api/v1/pins/a%2Fb"},
       .out = "deleted pin a/b\n"},
      {.name = "delete in JSON mode prints the id alone",
       .args = {"delete", "abc"},
       .replies = {{200, R"({"whatever":1})"}},
       .requests = {"DELETE /api/v1/pins/abc"},
       .out = "{\n  \"deleted\": \"abc\"\n}\n",
       .json = true},
      {.name = "list reads one page",
       .args = {"list"},
       .replies = {{200, R"({"items":[],"next_cursor":"c"})"}},
       .requests = {"GET /api/v1/pins"},
       .out = "ID  REVISION  TARGET  AGENTS  ACTIVE  FROM  UNTIL  REASON\n"},
  };
  for (const FamilyCase& c : cases) check_family_case("pin", c);
}

std::vector<GoldenCase> pins_cases() {
  return {
      {"pin list: agent or kinds and selector as target", rows_renderer(pin_headers(), pin_row),
       R"({"items": [
            {"id": "p1", "revision": 40, "agent_id": "ag-1", "agents": 1, "active_now": true,
             "starts_at": "2024-05-01T12:00:00.5Z", "expires_at": null, "reason": "debug"},
            {"id": "p2", "revision": 39, "agent_id": null, "agent_kinds": ["telegraf"],
             "selector": {"matchLabels": {"role": "web"}}, "agents": 12, "active_now": false},
            {"id": "p3", "agent_kinds": ["vector", "telegraf"], "selector": {}}]})",
       "ID  REVISION  TARGET                                   AGENTS  ACTIVE  FROM                  UNTIL  REASON\n"
       "p1  r40       agent ag-1                               1       yes     2024-05-01T12:00:00Z  -      debug\n"
       "p2  r39       telegraf {\"matchLabels\":{\"role\":\"web\"}}  12      no      -                     -      -\n"
       "p3  rnull     vector,telegraf (all hosts)              -       -       -                     -      -\n"},
      {"pin create", render_pin_created, R"({"id": "p4", "revision": 40, "agents": 3})", "pin p4 to r40: 3 agent(s)\n"},
  };
}

TEST(RenderPins, TableTexts) { expect_table_texts(pins_cases()); }
TEST(RenderPins, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(pins_cases()); }
// The printers have to cope with replies that lack the members they look for, which is why they
// read through helpers such as member_or_null.
TEST(RenderPins, AnyReplyShapeRenders) { expect_any_shape_renders(pins_cases()); }

}  // namespace
}  // namespace wick
