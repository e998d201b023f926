// `audit` end to end: the real binary against the scripted server.
#include <gtest/gtest.h>

#include "api/testing/scenario.h"

namespace wick {
namespace {

// Covers paging, a usage error and each sink command. A failure ends with status 2 when the
// arguments are wrong, as for an object without a slash, and with status 3 when the server
// refuses, as for the 422. The malformed object lists no exchange, since the command stops before
// it would send one.
TEST(AuditScenarios, EventsAndSinks) {
  // The second page repeats every filter of the first and adds the cursor from its reply. The two
  // kinds of value are encoded differently: the filter `ann lee` becomes `ann+lee`, while the
  // cursor `c 2` becomes `c%202`. The rows of both pages share one table under one header, and
  // fields an event lacks print as `-`. The sink id `s 2` is encoded in the path but printed as
  // typed.
  run_scenarios({
      {.name = "audit events over two pages",
       .args = {"audit", "events", "--object", "host/a/b", "--actor", "ann lee"},
       .exchanges =
           {{.target = "/api/v1/audit/events?object_kind=host&object_id=a%2Fb&actor_id=ann+lee&limit=1000",
             .reply = json_reply(200, R"({"items":[{"seq":1,"ts":"2026-01-01T00:00:00.5Z"}],"next_cursor":"c 2"})")},
            {.target = "/api/v1/audit/events?object_kind=host&object_id=a%2Fb&actor_id=ann+lee&limit=1000&cursor=c%202",
             .reply = json_reply(200, R"({"items":[{"seq":2,"action":"delete"}]})")}},
       .out = "SEQ  TIME                    ACTOR  ACTION  OBJECT  ID  DETAILS\n"
              "1    2026-01-01T00:00:00.5Z  -      -       -       -   -\n"
              "2    -                       -      delete  -       -   -\n"},
      {.name = "audit events with a malformed object",
       .args = {"audit", "events", "--object", "host"},
       .err = "error: --object is KIND/ID\n",
       .status = 2},
      {.name = "audit sink list",
       .args = {"audit", "sink", "list"},
       .exchanges = {{.target = "/api/v1/audit/sinks",
                      .reply = json_reply(200, R"({"items":[{"id":"s1","kind":"s3","config":{"bucket":"b"},)"
                                               R"("cursor_seq":9,"lag":0,"last_error":null}]})")}},
       .out = "ID  KIND  CONFIG    CURSOR  LAG  LAST ERROR\ns1  s3    bucket=b  9       0    -\n"},
      {.name = "audit sink create",
       .args = {"audit", "sink", "create", "s.json"},
       .files = {{"s.json", R"({"kind":"s3","start_after_seq":0})"}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/audit/sinks",
                      .json_body = R"({"kind":"s3","start_after_seq":0})",
                      .reply = json_reply(201, R"({"id":"s2"})")}},
       .out = "created audit sink s2\n"},
      {.name = "audit sink update refused",
       .args = {"audit", "sink", "update", "s 2", "s.json"},
       .files = {{"s.json", "[]"}},
       .exchanges = {{.method = "PATCH",
                      .target = "/api/v1/audit/sinks/s%202",
                      .json_body = "[]",
                      .reply = json_reply(422, R"({"detail":"bad config"})")}},
       .err = "error: 422 bad config\n",
       .status = 3},
      {.name = "audit sink delete",
       .args = {"audit", "sink", "delete", "s 2"},
       .exchanges = {{.method = "DELETE", .target = "/api/v1/audit/sinks/s%202", .reply = json_reply(204, "")}},
       .out = "deleted audit sink s 2\n"},
  });
}

}  // namespace
}  // namespace wick
