// `wickctl hosts` and `wickctl host` end to end against the scripted server.
#include <gtest/gtest.h>

#include "api/testing/scenario.h"
#include "commands/testing/parser_refusal.h"

namespace wick {
namespace {

// What a listing without hosts prints: the header alone. The widths are those of the headings, and
// they hold as long as no cell is wider than its heading.
const char* const kHostsHeader = "NAME  KIND  OWNER  LAST SEEN  LABELS\n";

// The target is compared as a whole, so the order of the query matters: selector, kind, sort, then
// limit and at last the cursor. Encodings differ within one target: "stage in (prod)" is written
// "stage+in+%28prod%29", while the cursor "c 2" becomes "c%202". The second page repeats the
// selector and the limit beside the cursor, and a next_cursor that is null or absent ends the
// reading.
TEST(HostsScenario, QueriesAndPages) {
  // Status 2 marks input refused before anything is sent, status 1 a reply that is a refusal or
  // cannot be read. A 403 with a detail prints that detail, not its title. In JSON mode the
  // gathered document has a next_cursor of null even though the reply gave none, and keeps the
  // extra member "total". Items that are a text instead of an array count as an error, since an
  // empty table would wrongly claim that there are no hosts.
  run_scenarios({
      {.name = "no options: only the paging pair",
       .args = {"hosts"},
       .exchanges = {{.target = "/api/v1/hosts?limit=1000", .reply = json_reply(200, R"({"items": []})")}},
       .out = kHostsHeader},
      {.name = "every page is read; the table keeps the server's order",
       .args = {"hosts", "--selector", "stage in (prod),!decommissioned"},
       .exchanges = {{.target = "/api/v1/hosts?selector=stage+in+%28prod%29%2C%21decommissioned&limit=1000",
                      .reply = json_reply(
                          200, R"({"items": [{"name": "b", "labels": {"env": "prod"}}], "next_cursor": "c 2"})")},
                     {.target =
                          "/api/v1/hosts?selector=stage+in+%28prod%29%2C%21decommissioned&limit=1000&cursor=c%202",
                      .reply = json_reply(200, R"({"items": [{"name": "a", "kind": "pod"}], "next_cursor": null})")}},
       .out = "NAME  KIND  OWNER  LAST SEEN  LABELS\n"
              "b     -     -      -          env=prod\n"
              "a     pod   -      -          -\n"},
      {.name = "kind before sort, a blank as '+', a leading '-' kept",
       .args = {"hosts", "--sort", "-name", "--kind", "a b"},
       .exchanges = {{.target = "/api/v1/hosts?kind=a+b&sort=-name&limit=1000",
                      .reply = json_reply(200, R"({"items": []})")}},
       .out = kHostsHeader},
      {.name = "JSON mode prints the gathered pages",
       .args = {"-o", "json", "hosts"},
       .exchanges = {{.target = "/api/v1/hosts?limit=1000",
                      .reply = json_reply(200, R"({"items": [{"name": "a"}], "total": 1})")}},
       .out = "{\n  \"items\": [\n    {\n      \"name\": \"a\"\n    }\n  ],\n  \"next_cursor\": null,\n  \"total\": "
              "1\n}\n"},
      {.name = "a reply whose items cannot be read prints nothing, not an empty table",
       .args = {"hosts"},
       .exchanges = {{.target = "/api/v1/hosts?limit=1000", .reply = json_reply(200, R"({"items": "busy"})")}},
       .err = "error: the reply to GET /api/v1/hosts?limit=1000 has items that are not a JSON array\n",
       .status = 1},
      {.name = "a malformed selector sends nothing",
       .args = {"hosts", "--selector", "a in ("},
       .err = "error: invalid selector: unbalanced (\n",
       .status = 2},
      {.name = "a refusal prints nothing on stdout",
       .args = {"hosts"},
       .exchanges = {{.target = "/api/v1/hosts?limit=1000",
                      .reply = json_reply(403, R"({"title": "Forbidden", "detail": "no"})")}},
       .err = "error: 403 no\n",
       .status = 1},
  });
}

// Two requests in a fixed order make up one output. The typed name "web 1/x" goes into the path as
// "web%201%2Fx" and into the query as "web+1%2Fx", while the name printed is the "web 1" of the
// reply.
TEST(HostScenario, Show) {
  // The null owner and the absent last_seen_at must both print "-". There are no label_sources and
  // no agents either, so those two tables shrink to their headers while their titles stay.
  const char* const host = R"({"name": "web 1", "kind": "vm", "owner": null})";
  // Leaves out agent_kind to show that a missing cell reads "-" within a row, and gives the
  // precedence as a number, which prints as 5.
  const char* const files = R"({"items": [{"path": "layers/a.toml", "kind": "Layer", "precedence": 5}]})";
  // The last two cases pin when printing starts. A 404 for the host ends the command after one
  // exchange, and a 500 for the files leaves standard output empty although the host was read.
  // Without a detail in the reply, the error shows the title. JSON mode joins both replies under
  // "files" and "host", and the output option is accepted after the subcommand as well as before
  // it.
  run_scenarios({
      {.name = "the files are asked for only after the host, by the name as typed",
       .args = {"host", "show", "web 1/x"},
       .exchanges = {{.target = "/api/v1/hosts/web%201%2Fx", .reply = json_reply(200, host)},
                     {.target = "/api/v1/spec/revisions/latest/files?matches_host=web+1%2Fx",
                      .reply = json_reply(200, files)}},
       .out = "name:      web 1\n"
              "kind:      vm\n"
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
              "  PATH           KIND   AGENT KIND  PRECEDENCE\n"
              "  layers/a.toml  Layer  -           5\n"},
      {.name = "JSON mode: one document, files then host",
       .args = {"host", "show", "h", "-o", "json"},
       .exchanges = {{.target = "/api/v1/hosts/h", .reply = json_reply(200, R"({"name": "h"})")},
                     {.target = "/api/v1/spec/revisions/latest/files?matches_host=h",
                      .reply = json_reply(200, R"({"items": []})")}},
       .out = "{\n  \"files\": {\n    \"items\": []\n  },\n  \"host\": {\n    \"name\": \"h\"\n  }\n}\n"},
      {.name = "an unknown host: no second request",
       .args = {"host", "show", "nope"},
       .exchanges = {{.target = "/api/v1/hosts/nope", .reply = json_reply(404, R"({"title": "Not Found"})")}},
       .err = "error: 404 Not Found\n",
       .status = 1},
      {.name = "a failing file list prints nothing although the host was read",
       .args = {"host", "show", "h"},
       .exchanges = {{.target = "/api/v1/hosts/h", .reply = json_reply(200, host)},
                     {.target = "/api/v1/spec/revisions/latest/files?matches_host=h",
                      .reply = json_reply(500, R"({"title": "Boom"})")}},
       .err = "error: 500 Boom\n",
       .status = 1},
  });
}

// Six arguments make five edits in the first case. "a=b=c" splits at the first "=", "x=" sets an
// empty text, "tier-" removes, and "team--" loses one hyphen and removes "team-". "env=prod" is
// then replaced by "env-", so env is sent as null.
TEST(HostScenario, LabelEdits) {
  // The printed line comes from this reply and not from the edits: the removed keys do not show
  // up, and the empty value of x prints as "-".
  const char* const reply = R"({"name": "web-1", "labels": {"a": "b=c", "x": ""}})";
  // The JSON case gets a reply without a name and expects it unchanged, as the typed host is
  // filled in for text output alone. The bad "prod" comes after a valid edit to show that the list
  // is checked in full before a request goes out. The last case expects a"b\c back with a
  // backslash before the quote and before the backslash.
  run_scenarios({
      {.name = "set, empty value, remove, double hyphen, later key wins",
       .args = {"host", "label", "web-1", "a=b=c", "x=", "tier-", "team--", "env=prod", "env-"},
       .exchanges = {{.method = "PATCH",
                      .target = "/api/v1/hosts/web-1",
                      .json_body =
                          R"({"manual_labels": {"a": "b=c", "x": "", "tier": null, "team-": null, "env": null}})",
                      .reply = json_reply(200, reply)}},
       .out = "web-1: a=b=c,x=-\n"},
      {.name = "JSON mode prints the reply",
       .args = {"-o", "json", "host", "label", "h", "k=v"},
       .exchanges = {{.method = "PATCH",
                      .target = "/api/v1/hosts/h",
                      .json_body = R"({"manual_labels": {"k": "v"}})",
                      .reply = json_reply(200, R"({"ok": 1})")}},
       .out = "{\n  \"ok\": 1\n}\n"},
      {.name = "neither KEY=VALUE nor KEY-: usage error, nothing sent, even after valid ones",
       .args = {"host", "label", "web-1", "env=prod", "prod"},
       .err = "error: expected KEY=VALUE or KEY-, got \"prod\"\n",
       .status = 2},
      {.name = "the quoted argument escapes quotes and backslashes",
       .args = {"host", "label", "web-1", "a\"b\\c"},
       .err = "error: expected KEY=VALUE or KEY-, got \"a\\\"b\\\\c\"\n",
       .status = 2},
  });
}

// Forgetting prints the name as typed, "old host/1", though the path carries "old%20host%2F1". A
// 200 with a body and a 204 without one both count as success, and in JSON mode the message and
// "ok" are the command's own, not the server's.
TEST(HostScenario, ForgetAndOwner) {
  // The number of hosts is counted from the texts in "hosts": ["a", 3, "b"] gives 2, and a reply
  // without that member gives 0, its "changed" being ignored. The selector "a in (" reaches the
  // server as it stands, although `hosts` refuses that same text with status 2 before sending.
  run_scenarios({
      {.name = "forget: encoded path, the name as typed",
       .args = {"host", "forget", "old host/1"},
       .exchanges = {{.method = "DELETE",
                      .target = "/api/v1/hosts/old%20host%2F1",
                      .reply = json_reply(200, R"({"deleted": true})")}},
       .out = "forgot host old host/1\n"},
      {.name = "forget in JSON mode: message and ok",
       .args = {"host", "forget", "h", "-o", "json"},
       .exchanges = {{.method = "DELETE", .target = "/api/v1/hosts/h", .reply = json_reply(204, "")}},
       .out = "{\n  \"message\": \"forgot host h\",\n  \"ok\": true\n}\n"},
      {.name = "owner --none sends a null owner",
       .args = {"host", "owner", "--selector", "env=prod", "--none"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/hosts/owner",
                      .json_body = R"({"owner": null, "selector": "env=prod"})",
                      .reply = json_reply(200, R"({"hosts": ["a", 3, "b"]})")}},
       .out = "owner changed on 2 host(s)\n  a\n  b\n"},
      {.name = "owner --team sends the slug; the selector is not parsed here",
       .args = {"host", "owner", "--selector", "a in (", "--team", "ops"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/hosts/owner",
                      .json_body = R"({"owner": "ops", "selector": "a in ("})",
                      .reply = json_reply(200, R"({"changed": 0})")}},
       .out = "owner changed on 0 host(s)\n"},
  });
  // The grammar turns these down, so no run function is reached. With neither --team nor --none
  // the message names just --team, because that option carries the requirement and --none lifts
  // it. `host` alone gets its help text in place of an error line.
  expect_parser_refusals({
      parser_refusal("owner with neither --team nor --none", {"host", "owner", "--selector", "s"},
                     "error: the following required arguments were not provided:\n  --team <TEAM>\n"),
      parser_refusal("owner with both --team and --none", {"host", "owner", "--selector", "s", "--team", "a", "--none"},
                     "error: the argument '--team <TEAM>' cannot be used with '--none'\n"),
      parser_refusal("owner without --selector", {"host", "owner", "--none"},
                     "error: the following required arguments were not provided:\n  --selector <SELECTOR>\n"),
      parser_refusal("host alone prints its help", {"host"}, "One host\n\nUsage: wickctl host [OPTIONS] <COMMAND>\n"),
      parser_refusal("show without HOST", {"host", "show"},
                     "error: the following required arguments were not provided:\n  <HOST>\n"),
      parser_refusal("label without LABELS", {"host", "label", "h"},
                     "error: the following required arguments were not provided:\n  <LABELS>...\n"),
  });
}

}  // namespace
}  // namespace wick
