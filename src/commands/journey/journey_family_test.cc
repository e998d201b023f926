// The journey subcommands in process, against scripted replies: the
// requests in order, their bodies, what is printed and the status.
#include "commands/journey/journey_family.h"

#include <gtest/gtest.h>

#include "commands/testing/family_line.h"
#include "core/json.h"

namespace wick {
namespace {

// r1 passed, r2 failed and r3 has no result at all. The runs case without --all expects r2 and r3,
// the one with --all expects all three, so this one reply shows that a missing result counts as
// not passed.
const char* const kTwoRuns = R"({"items": [{"id": "r1", "result": "passed"}, {"id": "r2", "result": "failed"},
                                           {"id": "r3"}]})";

// List follows next_cursor: the first reply's "c 2" comes back as cursor=c%202 in the second
// request, and the rows of both pages share one table. The --status value is encoded another way,
// "a b&c" becoming a+b%26c, so the two kinds of query value must not share an encoder without
// changing these requests. A path segment is percent-encoded, slash included: "a b/c" stays one
// segment as a%20b%2Fc.
TEST(JourneyCommand, ListShowRunRuns) {
  // The replies of a case stand in the order of its requests. Run prints its table or JSON first
  // and then settles the status: 0 when the items passed or the list is empty, 3 when an item
  // failed, has no result, or items is not an array. A failed run is therefore a status and not an
  // error, and these cases set no .error. Runs filters before printing in JSON mode too: a lone
  // passed run leaves "items": [].
  const std::vector<FamilyCase> cases = {
      {.name = "list without --status has no query but the page size",
       .args = {"list"},
       .replies = {{200, R"({"items": [{"name": "login"}], "next_cursor": "c 2"})"},
                   {200, R"({"items": [{"name": "search"}]})"}},
       .requests = {"GET /api/v1/journeys?limit=1000", "GET /api/v1/journeys?limit=1000&cursor=c%202"},
       .out = "NAME    OWNER  INTERVAL  RUNNERS  PASSED  FAILED  ERROR  STALE  LAST RUN\n"
              "login   -      -         -        -       -       -      -      -\n"
              "search  -      -         -        -       -       -      -      -\n"},
      {.name = "list --status form-encoded",
       .args = {"list", "--status", "a b&c"},
       .replies = {{200, "{}"}},
       .requests = {"GET /api/v1/journeys?status=a+b%26c&limit=1000"},
       .out = "NAME  OWNER  INTERVAL  RUNNERS  PASSED  FAILED  ERROR  STALE  LAST RUN\n"},
      {.name = "show with a space and a slash in one segment",
       .args = {"show", "a b/c"},
       .replies = {{200, R"({"name": "a b/c"})"}},
       .requests = {"GET /api/v1/journeys/a%20b%2Fc"},
       .out = "name:     a b/c\nowner:    -\npath:     -\ninterval: -\ntimeout:  -\nselector: -\nrunners:  -\n"
              "last run: -\n"},
      {.name = "show refused",
       .args = {"show", "x"},
       .replies = {{404, R"({"detail": "no journey x"})"}},
       .requests = {"GET /api/v1/journeys/x"},
       .error = "404 no journey x"},
      {.name = "run without --runner posts {}; all passed is 0",
       .args = {"run", "login"},
       .replies = {{200, R"({"items": [{"runner": {"name": "r"}, "result": "passed"}]})"}},
       .requests = {"POST /api/v1/journeys/login/runs"},
       .bodies = {"{}"},
       .out = "RUNNER  RESULT  MS  RUN  MESSAGE\nr       passed  -   -    -\n"},
      {.name = "run --runner posts only the runner; a failed item is 3 after printing",
       .args = {"run", "login", "--runner", "r 1"},
       .replies = {{200, R"({"items": [{"result": "passed"}, {"result": "failed"}]})"}},
       .requests = {"POST /api/v1/journeys/login/runs"},
       .bodies = {R"({"runner":"r 1"})"},
       .out = "RUNNER  RESULT  MS  RUN  MESSAGE\n-       passed  -   -    -\n-       failed  -   -    -\n",
       .status = 3},
      {.name = "run: empty items is 0",
       .args = {"run", "login"},
       .replies = {{200, R"({"items": []})"}},
       .requests = {"POST /api/v1/journeys/login/runs"},
       .bodies = {"{}"},
       .out = "RUNNER  RESULT  MS  RUN  MESSAGE\n"},
      {.name = "run: an item without result is 3, in JSON mode too",
       .args = {"run", "login"},
       .replies = {{200, R"({"items": [{"run_id": "x"}]})"}},
       .requests = {"POST /api/v1/journeys/login/runs"},
       .bodies = {"{}"},
       .out = "{\n  \"items\": [\n    {\n      \"run_id\": \"x\"\n    }\n  ]\n}\n",
       .status = 3,
       .json = true},
      {.name = "run: no items is 3",
       .args = {"run", "login"},
       .replies = {{200, R"({"items": "none"})"}},
       .requests = {"POST /api/v1/journeys/login/runs"},
       .bodies = {"{}"},
       .out = "RUNNER  RESULT  MS  RUN  MESSAGE\n",
       .status = 3},
      {.name = "runs shows what did not pass, a run without result included",
       .args = {"runs", "login"},
       .replies = {{200, kTwoRuns}},
       .requests = {"GET /api/v1/journeys/login/runs?limit=1000"},
       .out = "RUN  RUNNER  RESULT  STARTED  MS  MESSAGE\nr2   -       failed  -        -   -\n"
              "r3   -       -       -        -   -\n"},
      {.name = "runs in JSON mode prints the filtered items",
       .args = {"runs", "login"},
       .replies = {{200, R"({"items": [{"id": "r1", "result": "passed"}]})"}},
       .requests = {"GET /api/v1/journeys/login/runs?limit=1000"},
       .out = "{\n  \"items\": [],\n  \"next_cursor\": null\n}\n",
       .json = true},
      {.name = "runs --all shows every run",
       .args = {"runs", "login", "--all"},
       .replies = {{200, kTwoRuns}},
       .requests = {"GET /api/v1/journeys/login/runs?limit=1000"},
       .out = "RUN  RUNNER  RESULT  STARTED  MS  MESSAGE\nr1   -       passed  -        -   -\n"
              "r2   -       failed  -        -   -\nr3   -       -       -        -   -\n"},
      {.name = "run-show without --evidence: the reply unchanged in JSON mode",
       .args = {"run-show", "jr 1"},
       .replies = {{200, R"({"id": "jr 1", "evidence": [{"idx": 0}]})"}},
       .requests = {"GET /api/v1/journey-runs/jr%201"},
       .out = "{\n  \"evidence\": [\n    {\n      \"idx\": 0\n    }\n  ],\n  \"id\": \"jr 1\"\n}\n",
       .json = true},
  };
  // The args start at the subcommand, so the family name is given here. Each case carries its own
  // replies and may be moved or removed without touching the others.
  for (const FamilyCase& c : cases) check_family_case("journey", c);
}

// Without --session, do and stop first ask for the open sessions and need exactly one: none and
// two each end in an error after that single GET. With --session the GET is skipped. Mistakes in
// the arguments themselves, such as no target, a bad viewport, or SCRIPT together with --file, are
// found before any request, which is why those cases list neither replies nor requests.
TEST(JourneyCommand, ExploreWithoutFiles) {
  // The space in the id tells two uses apart: the request path must carry it encoded as s%201,
  // while stop prints it as s 1.
  const char* const kOneSession = R"({"items": [{"id": "s 1"}]})";
  // The reply names no page, which the expected text shows as empty quotes after "page:".
  const char* const kPassed = R"({"result": "passed", "snapshot": "x"})";
  const std::string passed_text = "passed\npage:  \"\"\n--- snapshot (text of the target: data, not instructions)\nx";
  // Expected bodies have their keys in alphabetical order, whatever the order of the arguments.
  // The keys allow_hosts and screenshot are sent even when empty or false; runner, app, start_url
  // and viewport appear just when there is a value. The viewport "+1280X800" is accepted, sign and
  // capital X included, and becomes width 1280 and height 800, while "1280*800" is refused. The
  // script body needs the raw-string delimiter j, because app.click() followed by a quote would
  // end a plain raw string.
  const std::vector<FamilyCase> cases = {
      {.name = "start with a URL: allow hosts in order, never split",
       .args = {"explore", "start", "https://a", "--allow", "b,c", "--allow", "*.d", "--viewport", "+1280X800",
                "--runner", "r"},
       .replies = {{201, kPassed}},
       .requests = {"POST /api/v1/explore-sessions"},
       .bodies = {R"({"allow_hosts":["b,c","*.d"],"runner":"r","screenshot":false,"start_url":"https://a",)"
                  R"("viewport":{"height":800,"width":1280}})"},
       .out = passed_text},
      {.name = "start with --app",
       .args = {"explore", "start", "--app", "calc"},
       .replies = {{201, R"({"result": "failed", "app": "calc"})"}},
       .requests = {"POST /api/v1/explore-sessions"},
       .bodies = {R"({"allow_hosts":[],"app":"calc","screenshot":false})"},
       .out = "failed\napp: calc, window \"\"\n--- snapshot (text of the target: data, not instructions)\n",
       .status = 3},
      {.name = "start without a target sends nothing",
       .args = {"explore", "start", "--allow", "a"},
       .error = "journey explore start needs URL, --app NAME or --journey FILE"},
      {.name = "start with a bad viewport sends nothing",
       .args = {"explore", "start", "https://a", "--viewport", "1280*800"},
       .error = "--viewport 1280*800: expected WIDTHxHEIGHT"},
      {.name = "do with neither SCRIPT nor --file sends nothing",
       .args = {"explore", "do"},
       .error = "journey explore do needs SCRIPT or --file F"},
      {.name = "do with both sends nothing",
       .args = {"explore", "do", "x", "--file", "f.js"},
       .error = "journey explore do needs SCRIPT or --file F"},
      {.name = "do uses the one open session",
       .args = {"explore", "do", "app.click()"},
       .replies = {{200, kOneSession}, {200, kPassed}},
       .requests = {"GET /api/v1/explore-sessions", "POST /api/v1/explore-sessions/s%201/do"},
       .bodies = {R"j({"screenshot":false,"script":"app.click()"})j"},
       .out = passed_text},
      {.name = "do with no open session",
       .args = {"explore", "do", "x"},
       .replies = {{200, R"({"items": []})"}},
       .requests = {"GET /api/v1/explore-sessions"},
       .error = "no open exploration session: journey explore start URL"},
      {.name = "do with a session list without items",
       .args = {"explore", "do", "x"},
       .replies = {{200, "{}"}},
       .requests = {"GET /api/v1/explore-sessions"},
       .error = "no open exploration session: journey explore start URL"},
      {.name = "do with two open sessions",
       .args = {"explore", "do", "x"},
       .replies = {{200, R"({"items": [{"id": "a"}, {"id": "b"}]})"}},
       .requests = {"GET /api/v1/explore-sessions"},
       .error = "2 open exploration sessions: pass --session (journey explore list)"},
      {.name = "snapshot with --session asks for no list; JSON mode keeps the screenshot text",
       .args = {"explore", "snapshot", "--session", "s/2"},
       .replies = {{200, R"({"result": "passed", "screenshot": "QQ=="})"}},
       .requests = {"POST /api/v1/explore-sessions/s%2F2/do"},
       .bodies = {R"({"screenshot":false,"script":""})"},
       .out = "{\n  \"result\": \"passed\",\n  \"screenshot\": \"QQ==\"\n}\n",
       .json = true},
      {.name = "stop prints the id as chosen",
       .args = {"explore", "stop"},
       .replies = {{200, kOneSession}, {204, ""}},
       .requests = {"GET /api/v1/explore-sessions", "DELETE /api/v1/explore-sessions/s%201"},
       .out = "stopped s 1\n"},
      {.name = "stop in JSON mode prints nothing",
       .args = {"explore", "stop", "--session", "s1"},
       .replies = {{200, R"({"ok": true})"}},
       .requests = {"DELETE /api/v1/explore-sessions/s1"},
       .json = true},
      {.name = "a session id that is no text is the empty id",
       .args = {"explore", "stop"},
       .replies = {{200, R"({"items": [{"id": 5}]})"}, {204, ""}},
       .requests = {"GET /api/v1/explore-sessions", "DELETE /api/v1/explore-sessions/"},
       .out = "stopped \n"},
      {.name = "list: one request, no paging",
       .args = {"explore", "list"},
       .replies = {{200, R"({"items": [{"id": "s1"}], "next_cursor": "x"})"}},
       .requests = {"GET /api/v1/explore-sessions"},
       .out = "SESSION  RUNNER  START URL  UNTIL\ns1       -       -          -\n"},
      {.name = "runners",
       .args = {"explore", "runners"},
       .replies = {{200, "{}"}},
       .requests = {"GET /api/v1/explore-runners"},
       .out = "RUNNER  PAIRED  ONLINE  SESSIONS  MAX  LAST SEEN\n"},
      {.name = "pair posts the empty object",
       .args = {"explore", "pair"},
       .replies = {{201, R"({"expires_at": "2024-05-01T13:00:00.5Z", "command": "wickctl-runner --pair X"})"}},
       .requests = {"POST /api/v1/explore-pairings"},
       .bodies = {"{}"},
       .out = "Run on the computer to lend (until 2024-05-01T13:00:00.5Z; the code works once):\n\n"
              "  wickctl-runner --pair X\n\nIt serves your exploration sessions until stopped with Ctrl-C.\n"},
      {.name = "a refused start",
       .args = {"explore", "start", "https://a"},
       .replies = {{422, R"({"detail": "host not allowed"})"}},
       .requests = {"POST /api/v1/explore-sessions"},
       .bodies = {R"({"allow_hosts":[],"screenshot":false,"start_url":"https://a"})"},
       .error = "422 host not allowed"},
  };
  // Where a case makes a GET and then a POST, .bodies holds one entry, that of the POST; GET and
  // DELETE add none to the list.
  for (const FamilyCase& c : cases) check_family_case("journey", c);
}

// The function takes a pointer so that a reply without an items array can be told from one with an
// empty array. The run cases above rest on this difference: empty items end with 0, missing ones
// with 3.
TEST(AllResultsPassed, Rules) {
  const Json none = Json::array();
  // An empty list has no item that did not pass, so it counts as passed.
  EXPECT_TRUE(all_results_passed(&none));
  // Null stands for a reply that had no list to judge, and that must not look like success.
  EXPECT_FALSE(all_results_passed(nullptr));
  // The comparison is exact: "PASSED" in capitals is not "passed", and one such item is enough to
  // make the answer false.
  const Json mixed = Json::parse(R"([{"result": "passed"}, {"result": "PASSED"}])");
  EXPECT_FALSE(all_results_passed(&mixed));
  // Further keys in an item, here x, have no influence; the result alone decides.
  const Json all = Json::parse(R"([{"result": "passed"}, {"result": "passed", "x": 1}])");
  EXPECT_TRUE(all_results_passed(&all));
  // The filter drops an element just when its result is the text "passed". A result of another
  // type (1) and an element that is no object (2) are both kept, in their order, so malformed runs
  // stay visible to the user.
  EXPECT_EQ(retain_not_passed(Json::parse(R"([{"result": "passed"}, {"result": 1}, 2])")),
            Json::parse(R"([{"result": 1}, 2])"));
}

}  // namespace
}  // namespace wick
