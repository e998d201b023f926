// `connector` end to end: the real binary against the scripted server.
#include <gtest/gtest.h>

#include "api/testing/scenario.h"

namespace wick {
namespace {

// Two items are called eu/ops, so a DELETE or GET on c%201 proves that the first was taken, and
// the space in its id proves the encoding. The next_cursor offers a further page that no scenario
// expects to be requested.
const char* const kConnectorList = R"({"items": [{"name": "EU/ops", "id": "upper"}, {"name": 5},
                                         {"name": "eu/ops", "id": "c 1"}, {"name": "eu/ops", "id": "c2"},
                                         {"name": "eu/bad", "id": 7}], "next_cursor": "more"})";

// Through the binary: one row per subcommand.
TEST(ConnectorScenario, Subcommands) {
  // Leaves the method at the default of Exchange; the DELETE exchanges below have to name theirs.
  auto get = [](std::string target, std::string body) {
    return Exchange{.target = std::move(target), .reply = json_reply(200, std::move(body))};
  };
  // Each row lists the full exchange with the server, so a lookup by name shows as an extra GET
  // before the real request. The unknown name us/ops has that GET alone: no DELETE may follow, and
  // the exit status is 2. Forget is tried with an empty 204 and with a 200 that has a body, and
  // that body must not reach the output.
  run_scenarios({
      {.name = "list: one request, no paging",
       .args = {"connector", "list"},
       .exchanges = {get("/api/v1/connectors", R"({"items": [{"name": "eu/ops", "online": false}]})")},
       .out = "NAME    ONLINE  VERSION  ASSURANCE  INSTANCES  LAST SEEN\n"
              "eu/ops  no      -        -          -          -\n"},
      {.name = "show by id goes straight to it, encoded",
       .args = {"--output", "json", "connector", "show", "c 1"},
       .exchanges = {get("/api/v1/connectors/c%201", R"({"name": "eu/ops"})")},
       .out = "{\n  \"name\": \"eu/ops\"\n}\n"},
      {.name = "show by name lists first",
       .args = {"--output", "json", "connector", "show", "eu/ops"},
       .exchanges = {get("/api/v1/connectors", kConnectorList), get("/api/v1/connectors/c%201", "{}")},
       .out = "{}\n"},
      {.name = "forget by name confirms with the name as typed",
       .args = {"connector", "forget", "eu/ops"},
       .exchanges = {get("/api/v1/connectors", kConnectorList),
                     {.method = "DELETE", .target = "/api/v1/connectors/c%201", .reply = json_reply(204, "")}},
       .out = "forgot eu/ops\n"},
      {.name = "forget in JSON mode prints ok alone",
       .args = {"--output", "json", "connector", "forget", "c9"},
       .exchanges =
           {{.method = "DELETE", .target = "/api/v1/connectors/c9", .reply = json_reply(200, R"({"deleted": 1})")}},
       .out = "{\n  \"ok\": true\n}\n"},
      {.name = "forget of an unknown name is a usage error",
       .args = {"connector", "forget", "us/ops"},
       .exchanges = {get("/api/v1/connectors", kConnectorList)},
       .err = "error: no connector us/ops\n",
       .status = 2},
      {.name = "workloads",
       .args = {"connector", "workloads"},
       .exchanges = {get("/api/v1/workloads", R"({"items": []})")},
       .out = "NAME  STATE  REASON  VERSION  APPLIED  READY  REMOVED\n"},
  });
}

}  // namespace
}  // namespace wick
