// `wickctl inventory` end to end against the scripted server.
#include <gtest/gtest.h>

#include "commands/testing/server_scenario.h"

namespace wick {
namespace {

const std::string kCsv = "key,host\nk1,web-1\n";

const std::string kRun =
    "run:      r1\n"
    "state:    applied\n"
    "error:    -\n"
    "exceeded: -\n"
    "approver: -\n"
    "created:  -\n"
    "records:             2\n"
    "matched:             -\n"
    "hosts created:       -\n"
    "hosts changed:       -\n"
    "hosts losing labels: -\n"
    "agents changed:      - of -\n"
    "keys changed:        -\n"
    "sensitive keys:      -\n"
    "members added:       -\n"
    "members removed:     -\n"
    "members pending:     -\n";

ExpectedRequest push(std::string line, std::string body, std::string type) {
  return {std::move(line), std::nullopt, std::move(body), {{"content-type", std::move(type)}, {"idempotency-key", "*"}}};
}

TEST(InventoryScenario, Push) {
  expect_scenarios({
      {.name = "the file's bytes, CSV by extension; a 202 is not waited for",
       .args = {"inventory", "push", "inv 1", "records.csv"},
       .replies = {{"POST", "/api/v1/connections/inv%201/push",
                    {json_reply(202, R"({"id": "r1", "state": "applied", "effect": {"records": 2}})")}}},
       .requests = {push("POST /api/v1/connections/inv%201/push", kCsv, "text/csv")},
       .out = kRun,
       .files = {{"records.csv", kCsv}}},
      {.name = "a held run: printed, status 3",
       .args = {"inventory", "push", "c", "r.json"},
       .replies = {{"POST", "/api/v1/connections/c/push", {json_reply(200, R"({"state": "held"})")}}},
       .requests = {push("POST /api/v1/connections/c/push", "[]\n", "application/json")},
       .out = "run:      -\nstate:    held\nerror:    -\nexceeded: -\napprover: -\ncreated:  -\n"
              "records:             -\nmatched:             -\nhosts created:       -\nhosts changed:       -\n"
              "hosts losing labels: -\nagents changed:      - of -\nkeys changed:        -\n"
              "sensitive keys:      -\nmembers added:       -\nmembers removed:     -\nmembers pending:     -\n",
       .status = 3,
       .files = {{"r.json", "[]\n"}}},
      {.name = "held in JSON mode too, the reply alone",
       .args = {"-o", "json", "inventory", "push", "c", "x.csv.bak"},
       .replies = {{"POST", "/api/v1/connections/c/push", {json_reply(200, R"({"state": "held"})")}}},
       .requests = {push("POST /api/v1/connections/c/push", "k\r\n", "application/json")},
       .out = "{\n  \"state\": \"held\"\n}\n",
       .status = 3,
       .files = {{"x.csv.bak", "k\r\n"}}},
      {.name = "dry run that would be held",
       .args = {"inventory", "push", "--dry-run", "c", "a.b.CsV"},
       .replies = {{"POST", "/api/v1/connections/c/push?dry_run=true",
                    {json_reply(200, R"({"exceeded": ["hosts", "labels"], "approver": "ann", "effect": null})")}}},
       .requests = {push("POST /api/v1/connections/c/push?dry_run=true", kCsv, "text/csv")},
       .out = "records:             -\nmatched:             -\nhosts created:       -\nhosts changed:       -\n"
              "hosts losing labels: -\nagents changed:      - of -\nkeys changed:        -\n"
              "sensitive keys:      -\nmembers added:       -\nmembers removed:     -\nmembers pending:     -\n"
              "would be held: exceeds hosts,labels (decided by ann)\n",
       .status = 3,
       .files = {{"a.b.CsV", kCsv}}},
      {.name = "dry run with nothing exceeded",
       .args = {"-o", "json", "inventory", "push", "c", ".csv", "--dry-run"},
       .replies = {{"POST", "/api/v1/connections/c/push?dry_run=true", {json_reply(200, R"({"exceeded": []})")}}},
       .requests = {push("POST /api/v1/connections/c/push?dry_run=true", "{}", "application/json")},
       .out = "{\n  \"exceeded\": []\n}\n",
       .files = {{".csv", "{}"}}},
      {.name = "a missing file: the joined path, nothing sent",
       .args = {"inventory", "push", "c", "sub/none.csv"},
       .err = "error: {dir}/sub/none.csv: No such file or directory (os error 2)\n",
       .status = 1},
      {.name = "a file that is not UTF-8, nothing sent",
       .args = {"inventory", "push", "c", "bad.csv"},
       .err = "error: {dir}/bad.csv: stream did not contain valid UTF-8\n",
       .status = 1,
       .files = {{"bad.csv", "k,\xff\n"}}},
      {.name = "a reply that is not JSON: the reader's refusal, nothing printed",
       .args = {"inventory", "push", "c", "r.csv"},
       .replies = {{"POST", "/api/v1/connections/c/push", {json_reply(200, "{\"state\": \"held\"} x")}}},
       .requests = {push("POST /api/v1/connections/c/push", "k\n", "text/csv")},
       .err = "error: parse error at line 1, column 19: syntax error while parsing value - invalid literal; "
              "last read: '\"held\"} x'; expected end of input\n",
       .status = 1,
       .files = {{"r.csv", "k\n"}}},
      {.name = "a refused push: nothing on stdout, conflict status",
       .args = {"inventory", "push", "c", "r.csv"},
       .replies = {{"POST", "/api/v1/connections/c/push", {json_reply(409, R"({"title": "Conflict"})")}}},
       .requests = {push("POST /api/v1/connections/c/push", "k\n", "text/csv")},
       .err = "error: 409 Conflict\n",
       .status = 3,
       .files = {{"r.csv", "k\n"}}},
  });
}

TEST(InventoryScenario, Records) {
  expect_scenarios({
      {"one request, --missing as a raw query",
       {"inventory", "records", "inv/1", "--missing"},
       {{"GET", "/api/v1/connections/inv%2F1/records?missing=true",
         {json_reply(200, R"({"items": [{"key": "k1", "host": "web-1", "labels": {"env": "prod"}, "agents": 2,
                                        "last_seen_at": "2024-05-01T12:00:00.5Z"}], "next_cursor": "more"})")}}},
       {{"GET /api/v1/connections/inv%2F1/records?missing=true"}},
       "KEY  HOST   LABELS    AGENTS  LAST SEEN\n"
       "k1   web-1  env=prod  2       2024-05-01T12:00:00Z\n"},
      {"a reply without items: the header alone",
       {"inventory", "records", "c"},
       {{"GET", "/api/v1/connections/c/records", {json_reply(200, "null")}}},
       {{"GET /api/v1/connections/c/records"}},
       "KEY  HOST  LABELS  AGENTS  LAST SEEN\n"},
  });
}

}  // namespace
}  // namespace wick
