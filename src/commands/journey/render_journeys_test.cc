/*
 * Holds one list of sample replies with the exact text expected for each and runs it through three
 * harness checks: table text, JSON mode and replies of unexpected shape. A case added to the list
 * is therefore picked up by all three tests. Every printer declared in the header has at least one
 * case.
 */
#include "commands/journey/render_journeys.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "output/testing/render_harness.h"

namespace wick {
namespace {

// Each case is a title, the printer, the reply and the expected text. Column widths follow the
// longest cell, so changing a sample value can shift the spacing of its whole expected column.
std::vector<GoldenCase> journeys_cases() {
  // The samples are chosen for their cell rules: true and false print as "yes" and "no", null and
  // the empty text both print as "-", and "12:34:56.1Z" loses its fraction to become "12:34:56Z".
  // The pairing case keeps ".123", because that printer shows the deadline in full. The second
  // `journey show` case gives `unplaced_reason` the number 3 and `runner_states` an empty array,
  // so neither section may appear after the eight fields.
  return {
      {"journey list: runner counts through pointers", render_journeys,
       R"({"items": [{"name": "login", "owner": "web", "interval": "5m",
                      "runners": {"total": 3, "passed": 2, "failed": 1, "error": 0, "stale": 0},
                      "last_run_at": "2024-05-01T12:34:56.5+02:00"}]})",
       "NAME   OWNER  INTERVAL  RUNNERS  PASSED  FAILED  ERROR  STALE  LAST RUN\n"
       "login  web    5m        3        2       1       0      0      2024-05-01T12:34:56Z\n"},
      {"journey run", render_journey_run_results,
       R"({"items": [{"runner": {"name": "r-eu"}, "result": "passed", "duration_ms": 812,
                      "run_id": "jr-1", "message": ""}]})",
       "RUNNER  RESULT  MS   RUN   MESSAGE\n"
       "r-eu    passed  812  jr-1  -\n"},
      {"journey runs", render_journey_runs,
       R"({"items": [{"id": "jr-1", "runner": "r-eu", "result": "failed",
                      "started_at": "2024-05-01T12:34:56.1Z", "duration_ms": 30000,
                      "message": "timeout"}]})",
       "RUN   RUNNER  RESULT  STARTED               MS     MESSAGE\n"
       "jr-1  r-eu    failed  2024-05-01T12:34:56Z  30000  timeout\n"},
      {"explore sessions", render_explore_sessions,
       R"({"items": [{"id": "s1", "runner": {"name": "laptop"}, "start_url": "https://app",
                      "expires_at": "2024-05-01T13:00:00.000Z"}]})",
       "SESSION  RUNNER  START URL    UNTIL\n"
       "s1       laptop  https://app  2024-05-01T13:00:00Z\n"},
      {"explore runners", render_explore_runners,
       R"({"items": [{"name": "laptop", "paired": true, "online": false, "open_sessions": 1,
                      "sessions": 2, "last_seen_at": null}]})",
       "RUNNER  PAIRED  ONLINE  SESSIONS  MAX  LAST SEEN\n"
       "laptop  yes     no      1         2    -\n"},
      {"journey show: unplaced reason and runner states", render_journey,
       R"({"name": "login", "owner": "web", "path": "journeys/login.js", "interval": "5m",
           "timeout": "30s", "selector": {"matchLabels": {"zone": "eu"}}, "runners": ["r-eu", "r-us"],
           "last_run_at": "2024-05-01T12:34:56.5Z", "unplaced_reason": "no runner in zone ap",
           "runner_states": [{"runner": "r-eu", "result": "passed", "stale": false,
                              "started_at": "2024-05-01T12:34:56.5Z", "message": null}]})",
       "name:     login\n"
       "owner:    web\n"
       "path:     journeys/login.js\n"
       "interval: 5m\n"
       "timeout:  30s\n"
       "selector: matchLabels=zone=eu\n"
       "runners:  r-eu,r-us\n"
       "last run: 2024-05-01T12:34:56Z\n"
       "unplaced: no runner in zone ap\n"
       "\n"
       "RUNNER  RESULT  STALE  LAST RUN              MESSAGE\n"
       "r-eu    passed  no     2024-05-01T12:34:56Z  -\n"},
      {"journey show without runner states", render_journey,
       R"({"name": "login", "unplaced_reason": 3, "runner_states": []})",
       "name:     login\n"
       "owner:    -\n"
       "path:     -\n"
       "interval: -\n"
       "timeout:  -\n"
       "selector: -\n"
       "runners:  -\n"
       "last run: -\n"},
      {"explore pairing: deadline in full", render_pairing,
       R"({"expires_at": "2024-05-01T12:44:56.123Z", "command": "wickctl journey explore serve --code 1234"})",
       "Run on the computer to lend (until 2024-05-01T12:44:56.123Z; the code works once):\n"
       "\n"
       "  wickctl journey explore serve --code 1234\n"
       "\n"
       "It serves your exploration sessions until stopped with Ctrl-C.\n"},
  };
}

// Spacing, line ends and the "-" placeholders are all part of the expected strings, so a renamed
// heading or a reordered column needs its case updated here.
TEST(RenderJourneys, TableTexts) { expect_table_texts(journeys_cases()); }
// The column tables and labels must have no effect in JSON mode, including on members that the
// text leaves out.
TEST(RenderJourneys, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(journeys_cases()); }
// Printers receive whatever JSON the server sends, so a member of the wrong type has to render
// rather than throw; the is_string and is_array tests in render_journey exist for that.
TEST(RenderJourneys, AnyReplyShapeRenders) { expect_any_shape_renders(journeys_cases()); }

}  // namespace
}  // namespace wick
