// `wickctl hosts` and `wickctl host` end to end against the scripted server.
#include <gtest/gtest.h>

#include "commands/testing/server_scenario.h"

namespace wick {
namespace {

const char* const kHostsHeader = "NAME  KIND  OWNER  LAST SEEN  LABELS\n";

TEST(HostsScenario, QueriesAndPages) {
  expect_scenarios({
      {.name = "no options: only the paging pair",
       .args = {"hosts"},
       .replies = {{"GET", "/api/v1/hosts?limit=1000", {json_reply(200, R"({"items": []})")}}},
       .requests = {{"GET /api/v1/hosts?limit=1000"}},
       .out = kHostsHeader},
      {"every page is read; the table keeps the server's order",
       {"hosts", "--selector", "stage in (prod),!decommissioned"},
       {{"GET", "/api/v1/hosts?selector=stage+in+%28prod%29%2C%21decommissioned&limit=1000",
         {json_reply(200, R"({"items": [{"name": "b", "labels": {"env": "prod"}}], "next_cursor": "c 2"})")}},
        {"GET", "/api/v1/hosts?selector=stage+in+%28prod%29%2C%21decommissioned&limit=1000&cursor=c%202",
         {json_reply(200, R"({"items": [{"name": "a", "kind": "pod"}], "next_cursor": null})")}}},
       {{"GET /api/v1/hosts?selector=stage+in+%28prod%29%2C%21decommissioned&limit=1000"},
        {"GET /api/v1/hosts?selector=stage+in+%28prod%29%2C%21decommissioned&limit=1000&cursor=c%202"}},
       "NAME  KIND  OWNER  LAST SEEN  LABELS\n"
       "b     -     -      -          env=prod\n"
       "a     pod   -      -          -\n"},
      {"kind before sort, a blank as '+', a leading '-' kept",
       {"hosts", "--sort", "-name", "--kind", "a b"},
       {{"GET", "/api/v1/hosts?kind=a+b&sort=-name&limit=1000", {json_reply(200, R"({"items": []})")}}},
       {{"GET /api/v1/hosts?kind=a+b&sort=-name&limit=1000"}},
       kHostsHeader},
      {"JSON mode prints the gathered pages",
       {"-o", "json", "hosts"},
       {{"GET", "/api/v1/hosts?limit=1000", {json_reply(200, R"({"items": [{"name": "a"}], "total": 1})")}}},
       {{"GET /api/v1/hosts?limit=1000"}},
       "{\n  \"items\": [\n    {\n      \"name\": \"a\"\n    }\n  ],\n  \"next_cursor\": null,\n  \"total\": 1\n}\n"},
      {"a reply of the wrong shape gives the header alone",
       {"hosts"},
       {{"GET", "/api/v1/hosts?limit=1000", {json_reply(200, R"("busy")")}}},
       {{"GET /api/v1/hosts?limit=1000"}},
       kHostsHeader},
      {"a malformed selector sends nothing", {"hosts", "--selector", "a in ("}, {}, {}, "",
       "error: invalid selector: unbalanced (\n", 2},
      {"a refusal prints nothing on stdout",
       {"hosts"},
       {{"GET", "/api/v1/hosts?limit=1000", {json_reply(403, R"({"title": "Forbidden", "detail": "no"})")}}},
       {{"GET /api/v1/hosts?limit=1000"}},
       "", "error: 403 no\n", 1},
  });
}

TEST(HostScenario, Show) {
  const char* const host = R"({"name": "web 1", "kind": "vm", "owner": null})";
  const char* const files = R"({"items": [{"path": "layers/a.toml", "kind": "Layer", "precedence": 5}]})";
  expect_scenarios({
      {"the files are asked for only after the host, by the name as typed",
       {"host", "show", "web 1/x"},
       {{"GET", "/api/v1/hosts/web%201%2Fx", {json_reply(200, host)}},
        {"GET", "/api/v1/spec/revisions/latest/files?matches_host=web+1%2Fx", {json_reply(200, files)}}},
       {{"GET /api/v1/hosts/web%201%2Fx"}, {"GET /api/v1/spec/revisions/latest/files?matches_host=web+1%2Fx"}},
       "name:      web 1\n"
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
      {"JSON mode: one document, files then host",
       {"host", "show", "h", "-o", "json"},
       {{"GET", "/api/v1/hosts/h", {json_reply(200, R"({"name": "h"})")}},
        {"GET", "/api/v1/spec/revisions/latest/files?matches_host=h", {json_reply(200, "[]")}}},
       {{"GET /api/v1/hosts/h"}, {"GET /api/v1/spec/revisions/latest/files?matches_host=h"}},
       "{\n  \"files\": [],\n  \"host\": {\n    \"name\": \"h\"\n  }\n}\n"},
      {"an unknown host: no second request",
       {"host", "show", "nope"},
       {{"GET", "/api/v1/hosts/nope", {json_reply(404, R"({"title": "Not Found"})")}}},
       {{"GET /api/v1/hosts/nope"}},
       "", "error: 404 Not Found\n", 1},
      {"a failing file list prints nothing although the host was read",
       {"host", "show", "h"},
       {{"GET", "/api/v1/hosts/h", {json_reply(200, host)}},
        {"GET", "/api/v1/spec/revisions/latest/files?matches_host=h", {json_reply(500, R"({"title": "Boom"})")}}},
       {{"GET /api/v1/hosts/h"}, {"GET /api/v1/spec/revisions/latest/files?matches_host=h"}},
       "", "error: 500 Boom\n", 1},
  });
}

TEST(HostScenario, LabelEdits) {
  const char* const reply = R"({"name": "web-1", "labels": {"a": "b=c", "x": ""}})";
  expect_scenarios({
      {"set, empty value, remove, double hyphen, later key wins",
       {"host", "label", "web-1", "a=b=c", "x=", "tier-", "team--", "env=prod", "env-"},
       {{"PATCH", "/api/v1/hosts/web-1", {json_reply(200, reply)}}},
       {{"PATCH /api/v1/hosts/web-1",
         R"({"manual_labels": {"a": "b=c", "x": "", "tier": null, "team-": null, "env": null}})"}},
       "web-1: a=b=c,x=-\n"},
      {"JSON mode prints the reply",
       {"-o", "json", "host", "label", "h", "k=v"},
       {{"PATCH", "/api/v1/hosts/h", {json_reply(200, R"({"ok": 1})")}}},
       {{"PATCH /api/v1/hosts/h", R"({"manual_labels": {"k": "v"}})"}},
       "{\n  \"ok\": 1\n}\n"},
      {"neither KEY=VALUE nor KEY-: usage error, nothing sent, even after valid ones",
       {"host", "label", "web-1", "env=prod", "prod"},
       {},
       {},
       "",
       "error: expected KEY=VALUE or KEY-, got \"prod\"\n",
       2},
      {"the quoted argument escapes quotes and backslashes",
       {"host", "label", "web-1", "a\"b\\c"},
       {},
       {},
       "",
       "error: expected KEY=VALUE or KEY-, got \"a\\\"b\\\\c\"\n",
       2},
  });
}

TEST(HostScenario, ForgetAndOwner) {
  expect_scenarios({
      {"forget: encoded path, the name as typed",
       {"host", "forget", "old host/1"},
       {{"DELETE", "/api/v1/hosts/old%20host%2F1", {json_reply(200, R"({"deleted": true})")}}},
       {{"DELETE /api/v1/hosts/old%20host%2F1"}},
       "forgot host old host/1\n"},
      {"forget in JSON mode: message and ok",
       {"host", "forget", "h", "-o", "json"},
       {{"DELETE", "/api/v1/hosts/h", {json_reply(204, "")}}},
       {{"DELETE /api/v1/hosts/h"}},
       "{\n  \"message\": \"forgot host h\",\n  \"ok\": true\n}\n"},
      {"owner --none sends a null owner",
       {"host", "owner", "--selector", "env=prod", "--none"},
       {{"POST", "/api/v1/hosts/owner", {json_reply(200, R"({"hosts": ["a", 3, "b"]})")}}},
       {{"POST /api/v1/hosts/owner", R"({"owner": null, "selector": "env=prod"})"}},
       "owner changed on 2 host(s)\n  a\n  b\n"},
      {"owner --team sends the slug; the selector is not parsed here",
       {"host", "owner", "--selector", "a in (", "--team", "ops"},
       {{"POST", "/api/v1/hosts/owner", {json_reply(200, R"({"changed": 0})")}}},
       {{"POST /api/v1/hosts/owner", R"({"owner": "ops", "selector": "a in ("})"}},
       "owner changed on 0 host(s)\n"},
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
