// `wickctl inventory` end to end against the scripted server.
#include <gtest/gtest.h>

#include "api/testing/scenario.h"
#include "commands/testing/parser_refusal.h"
#include "core/json.h"
#include "core/json_text.h"

namespace wick {
namespace {

// A heading line and one record. The replies are scripted, so the 2 records that kRun shows need
// not agree with it.
const std::string kCsv = "key,host\nk1,web-1\n";

// The text for a reply that has only an id, a state and an effect with `records`; each value the
// reply lacks shows as a dash. The run and its effect are two blocks, each aligned to its own
// longest label, which is why the values move to the right from `records` on.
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

// The body is the file's bytes unchanged, and the content type follows the last extension with
// case ignored. `records.csv` and `a.b.CsV` go as text/csv; `r.json`, `x.csv.bak` and a file named
// just `.csv`, whose name counts as having no extension, go as application/json. The content plays
// no part in the choice: `x.csv.bak` holds a plain line, not JSON, and is still sent as JSON.
// Where an idempotency key is expected, its value is left open.
TEST(InventoryScenario, Push) {
  // Status 3 stands for a held run, for a dry run whose `exceeded` list has entries and for a 409;
  // an empty `exceeded` ends with 0. Status 1 stands for a file or a reply that cannot be read.
  // The file is read before anything is sent, so the rows for a missing file and for invalid UTF-8
  // script no exchange. The reply with text after its closing brace is refused as a whole: its
  // `held` is not acted on, and the status is 1, not 3.
  run_scenarios({
      {.name = "the file's bytes, CSV by extension; a 202 is not waited for",
       .args = {"inventory", "push", "inv 1", "records.csv"},
       .files = {{"records.csv", kCsv}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/connections/inv%201/push",
                      .raw_body = kCsv,
                      .headers = {{"content-type", "text/csv"}, {"idempotency-key", kAnyValue}},
                      .reply = json_reply(202, R"({"id": "r1", "state": "applied", "effect": {"records": 2}})")}},
       .out = kRun},
      {.name = "a held run: printed, status 3",
       .args = {"inventory", "push", "c", "r.json"},
       .files = {{"r.json", "[]\n"}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/connections/c/push",
                      .raw_body = "[]\n",
                      .headers = {{"content-type", "application/json"}, {"idempotency-key", kAnyValue}},
                      .reply = json_reply(200, R"({"state": "held"})")}},
       .out = "run:      -\nstate:    held\nerror:    -\nexceeded: -\napprover: -\ncreated:  -\n"
              "records:             -\nmatched:             -\nhosts created:       -\nhosts changed:       -\n"
              "hosts losing labels: -\nagents changed:      - of -\nkeys changed:        -\n"
              "sensitive keys:      -\nmembers added:       -\nmembers removed:     -\nmembers pending:     -\n",
       .status = 3},
      {.name = "held in JSON mode too, the reply alone",
       .args = {"-o", "json", "inventory", "push", "c", "x.csv.bak"},
       .files = {{"x.csv.bak", "k\r\n"}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/connections/c/push",
                      .raw_body = "k\r\n",
                      .headers = {{"content-type", "application/json"}, {"idempotency-key", kAnyValue}},
                      .reply = json_reply(200, R"({"state": "held"})")}},
       .out = "{\n  \"state\": \"held\"\n}\n",
       .status = 3},
      {.name = "dry run that would be held",
       .args = {"inventory", "push", "--dry-run", "c", "a.b.CsV"},
       .files = {{"a.b.CsV", kCsv}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/connections/c/push?dry_run=true",
                      .raw_body = kCsv,
                      .headers = {{"content-type", "text/csv"}, {"idempotency-key", kAnyValue}},
                      .reply =
                          json_reply(200, R"({"exceeded": ["hosts", "labels"], "approver": "ann", "effect": null})")}},
       .out = "records:             -\nmatched:             -\nhosts created:       -\nhosts changed:       -\n"
              "hosts losing labels: -\nagents changed:      - of -\nkeys changed:        -\n"
              "sensitive keys:      -\nmembers added:       -\nmembers removed:     -\nmembers pending:     -\n"
              "would be held: exceeds hosts,labels (decided by ann)\n",
       .status = 3},
      {.name = "dry run with nothing exceeded",
       .args = {"-o", "json", "inventory", "push", "c", ".csv", "--dry-run"},
       .files = {{".csv", "{}"}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/connections/c/push?dry_run=true",
                      .raw_body = "{}",
                      .headers = {{"content-type", "application/json"}, {"idempotency-key", kAnyValue}},
                      .reply = json_reply(200, R"({"exceeded": []})")}},
       .out = "{\n  \"exceeded\": []\n}\n"},
      {.name = "a missing file: the joined path, nothing sent",
       .args = {"inventory", "push", "c", "sub/none.csv"},
       .err = "error: {dir}/sub/none.csv: No such file or directory (os error 2)\n",
       .status = 1},
      {.name = "a file that is not UTF-8, nothing sent",
       .args = {"inventory", "push", "c", "bad.csv"},
       .files = {{"bad.csv", "k,\xff\n"}},
       .err = "error: {dir}/bad.csv: stream did not contain valid UTF-8\n",
       .status = 1},
      {.name = "a reply that is not JSON: the request named, nothing printed",
       .args = {"inventory", "push", "c", "r.csv"},
       .files = {{"r.csv", "k\n"}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/connections/c/push",
                      .raw_body = "k\n",
                      .headers = {{"content-type", "text/csv"}, {"idempotency-key", kAnyValue}},
                      .reply = json_reply(200, "{\"state\": \"held\"} x")}},
       .err = "error: the reply to POST /api/v1/connections/c/push is not a JSON object\n",
       .status = 1},
      {.name = "a page with an invalid byte: not echoed",
       .args = {"targets", "push", "web", "t.json"},
       .files = {{"t.json", "{}"}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/targets/web/push",
                      .raw_body = "{}",
                      .reply = json_reply(200, "<html>\xff</html>")}},
       .err = "error: the reply to POST /api/v1/targets/web/push is not a JSON object\n",
       .status = 1},
      {.name = "a refused push: nothing on stdout, conflict status",
       .args = {"inventory", "push", "c", "r.csv"},
       .files = {{"r.csv", "k\n"}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/connections/c/push",
                      .raw_body = "k\n",
                      .headers = {{"content-type", "text/csv"}, {"idempotency-key", kAnyValue}},
                      .reply = json_reply(409, R"({"title": "Conflict"})")}},
       .err = "error: 409 Conflict\n",
       .status = 3},
  });
}

TEST(InventoryScenario, Records) {
  // The slash in `inv/1` is sent as `%2F`, which keeps the connection a single path segment. The
  // first reply names a next cursor, yet only one exchange is scripted: the listing is not
  // followed to a further page. Labels print as name=value, and the time loses its fraction, from
  // `12:00:00.5Z` to `12:00:00Z`. Without items the column widths come from the headings alone.
  run_scenarios({
      {.name = "one request, --missing as a raw query",
       .args = {"inventory", "records", "inv/1", "--missing"},
       .exchanges = {{.target = "/api/v1/connections/inv%2F1/records?missing=true",
                      .reply = json_reply(
                          200, R"({"items": [{"key": "k1", "host": "web-1", "labels": {"env": "prod"}, "agents": 2,
                                        "last_seen_at": "2024-05-01T12:00:00.5Z"}], "next_cursor": "more"})")}},
       .out = "KEY  HOST   LABELS    AGENTS  LAST SEEN\n"
              "k1   web-1  env=prod  2       2024-05-01T12:00:00Z\n"},
      {.name = "a reply without items: the header alone",
       .args = {"inventory", "records", "c"},
       .exchanges = {{.target = "/api/v1/connections/c/records", .reply = json_reply(200, "{}")}},
       .out = "KEY  HOST  LABELS  AGENTS  LAST SEEN\n"},
  });
}

// A run state the program cannot read may be "held": the run is printed as
// it came, and the command ends with an error, never with 0.
TEST(InventoryScenario, AStateThatCannotBeReadIsNoSuccess) {
  struct Case {
    const char* what;
    const char* state;  // JSON
    // The state as the error message gives it, in JSON form: strings keep their quotes, and the
    // line break in the first case stays an escape, so the message remains on one line.
    const char* shown;
  };
  // Each string here begins with `held` once leading blanks and case are set aside; the last two
  // values are not strings at all. The case with leading blanks has a no-break space after the
  // ordinary one, so stripping ASCII blanks alone would not uncover the word. The raw string with
  // the `j` delimiter is needed because its text contains a closing parenthesis followed by a
  // quote, which would end a plain raw string early.
  const Case cases[] = {
      {"held followed by a line", R"("held\nwaiting for ann")", R"("held\nwaiting for ann")"},
      {"held followed by words", R"j("held (over the limit)")j", R"j("held (over the limit)")j"},
      {"held with a trailing blank", R"("held ")", R"("held ")"},
      {"held in capitals", R"("HELD")", R"("HELD")"},
      {"held after blanks", "\" \u00a0held\"", "\" \u00a0held\""},
      {"held run on into a word", R"("heldover")", R"("heldover")"},
      {"a number", "3", "3"},
      {"a list", R"(["held"])", R"(["held"])"},
  };
  std::vector<Scenario> rows;
  for (const Case& c : cases) {
    // The reply is still printed in full on stdout, and the error follows on stderr with status 1.
    // For the number the reply is `{"state":3}` and the message says that the run's state 3 cannot
    // be read. The expected output is made from the same reply text, so a new case needs only its
    // three fields.
    rows.push_back({.name = c.what,
                    .args = {"-o", "json", "inventory", "push", "c", "r.csv"},
                    .files = {{"r.csv", "k\n"}},
                    .exchanges = {{.method = "POST",
                                   .target = "/api/v1/connections/c/push",
                                   .raw_body = "k\n",
                                   .reply = json_reply(200, std::string(R"({"state":)") + c.state + "}")}},
                    .out = to_json_pretty(Json::parse(std::string(R"({"state":)") + c.state + "}")) + "\n",
                    .err = std::string("error: the run's state ") + c.shown + " cannot be read\n",
                    .status = 1});
  }
  // With no state at all the run may as well be held.
  for (const char* run : {R"({"id":"r1"})", R"({"id":"r1","state":null})"}) {
    // A missing state and a null one end alike, with a message of their own, as there is no value
    // to quote.
    rows.push_back({.name = std::string("no state: ") + run,
                    .args = {"-o", "json", "inventory", "push", "c", "r.csv"},
                    .files = {{"r.csv", "k\n"}},
                    .exchanges = {{.method = "POST",
                                   .target = "/api/v1/connections/c/push",
                                   .raw_body = "k\n",
                                   .reply = json_reply(200, run)}},
                    .out = to_json_pretty(Json::parse(run)) + "\n",
                    .err = "error: the run has no state\n",
                    .status = 1});
  }
  // The run block shows the state bare, while the error quotes it as JSON. The text starts with
  // `held`, but the status is 1 and not the 3 of a run that is plainly held. The reply has no
  // effect, and its lines are printed all the same, with dashes.
  rows.push_back({.name = "text mode: the run, then the error",
                  .args = {"inventory", "push", "c", "r.csv"},
                  .files = {{"r.csv", "k\n"}},
                  .exchanges = {{.method = "POST",
                                 .target = "/api/v1/connections/c/push",
                                 .raw_body = "k\n",
                                 .reply = json_reply(200, R"({"id":"r1","state":"held; apply with ann"})")}},
                  .out = "run:      r1\nstate:    held; apply with ann\nerror:    -\nexceeded: -\napprover: -\n"
                         "created:  -\nrecords:             -\nmatched:             -\nhosts created:       -\n"
                         "hosts changed:       -\nhosts losing labels: -\nagents changed:      - of -\n"
                         "keys changed:        -\nsensitive keys:      -\nmembers added:       -\n"
                         "members removed:     -\nmembers pending:     -\n",
                  .err = "error: the run's state \"held; apply with ann\" cannot be read\n",
                  .status = 1});
  run_scenarios(rows);
}

// Every text state but "held" and what reads as it is the server's word
// that the run was not held: 0, whatever its spelling.
TEST(InventoryScenario, EveryOtherTextStateIsNotHeld) {
  std::vector<Scenario> rows;
  // `on hold` and `unheld` mark the border with the cases above: they resemble the word or contain
  // it, but do not begin with it. `pending approval` shows that blanks inside a state do not make
  // it unreadable, and the last state that letters outside ASCII do not either.
  for (const char* state : {"applied", "partially_applied-2", "Applied", "pending approval", "", "on hold", "unheld",
                            "\u00e9tat: pr\u00eat"}) {
    // Going through Json gives the state its quotes and any escapes it needs. The same text then
    // serves as the reply and as the source of the expected output.
    const std::string run = "{\"state\":" + Json(std::string(state)).dump() + "}";
    // Neither an error text nor a status is given: the command is expected to print the reply and
    // end with 0.
    rows.push_back({.name = std::string("state ") + state,
                    .args = {"-o", "json", "inventory", "push", "c", "r.csv"},
                    .files = {{"r.csv", "k\n"}},
                    .exchanges = {{.method = "POST",
                                   .target = "/api/v1/connections/c/push",
                                   .raw_body = "k\n",
                                   .reply = json_reply(200, run)}},
                    .out = to_json_pretty(Json::parse(run)) + "\n"});
  }
  run_scenarios(rows);
}

}  // namespace
}  // namespace wick
