/*
 * Tests the connector commands at two levels: direct calls against a fake server context, and
 * whole command lines run as scenarios with their expected exchanges, output and exit status. The
 * direct tests queue the replies first, make the call, then compare the recorded requests, so a
 * needless request fails a test just as a wrong text does.
 */
#include "commands/connector/connector_command.h"

#include <gtest/gtest.h>

#include "api/testing/scenario.h"
#include "api/usage_error.h"
#include "commands/testing/fake_server_context.h"

namespace wick {
namespace {

// Built to trip a loose lookup: EU/ops differs from eu/ops only in case and comes first, one item
// has a number as its name, eu/ops appears twice with different ids, and eu/bad has a number as
// its id. The next_cursor offers a further page that the lookup must not fetch.
const char* const kList = R"({"items": [{"name": "EU/ops", "id": "upper"}, {"name": 5},
                                         {"name": "eu/ops", "id": "c 1"}, {"name": "eu/ops", "id": "c2"},
                                         {"name": "eu/bad", "id": 7}], "next_cursor": "more"})";

TEST(ResolveConnector, NamesAndIds) {
  struct Case {
    const char* name;
    std::string reference;
    std::string list_reply;  // empty: no list request expected
    std::string id;          // empty: failure expected
  };
  // For "eu/ops" the first item fails on letter case and the second on its numeric name; the third
  // matches and gives "c 1", so c2 is not reached.
  const std::vector<Case> cases = {
      {"an id is taken as it is", "c 1", "", "c 1"},
      {"a name: the first exact match", "eu/ops", kList, "c 1"},
      {"case differs", "eu/OPS", kList, ""},
      {"matching item without a text id", "eu/bad", kList, ""},
      {"not in the first page", "us/ops", kList, ""},
      {"no items array", "eu/ops", R"({"items": {}})", ""},
  };
  for (const Case& c : cases) {
    FakeServerContext f;
    if (!c.list_reply.empty()) f.fake->reply(200, c.list_reply);
    auto id = resolve_connector(f.ctx, c.reference);
    // A row without a list reply expects no request at all, which is how the id row shows that ids
    // skip the lookup.
    const std::vector<std::string> expected =
        c.list_reply.empty() ? std::vector<std::string>{} : std::vector<std::string>{"GET /api/v1/connectors"};
    EXPECT_EQ(f.requests(), expected) << c.name;
    if (c.id.empty()) {
      ASSERT_FALSE(id) << c.name;
      EXPECT_EQ(id.error().to_string(), "no connector " + c.reference) << c.name;
      // The kind of error is checked apart from its text, because the same wording could come from
      // an error that is not a usage error.
      EXPECT_NE(id.error().cause<UsageError>(), nullptr) << c.name;
    } else {
      ASSERT_TRUE(id) << c.name;
      EXPECT_EQ(*id, c.id) << c.name;
    }
  }
}

TEST(ConnectorCommand, ForgetConfirmsWithTheTextAsTyped) {
  FakeServerContext table;
  // The order of the replies matters: the first answers the lookup, the second the deletion.
  table.fake->reply(200, kList).reply(200, R"({"deleted": true})");
  ASSERT_TRUE(run_connector_command(table.ctx, ConnectorForget{"eu/ops"}));
  EXPECT_EQ(table.requests(),
            (std::vector<std::string>{"GET /api/v1/connectors", "DELETE /api/v1/connectors/c%201"}));
  EXPECT_EQ(table.out.text(), "forgot eu/ops\n");

  // Given an id, forget sends the DELETE alone, so one reply is enough. The server's "deleted"
  // member must not reach the output, which holds only ok.
  FakeServerContext json;
  json.ctx.json = true;
  json.fake->reply(200, R"({"deleted": true})");
  ASSERT_TRUE(run_connector_command(json.ctx, ConnectorForget{"c9"}));
  EXPECT_EQ(json.requests(), std::vector<std::string>{"DELETE /api/v1/connectors/c9"});
  EXPECT_EQ(json.out.text(), "{\n  \"ok\": true\n}\n");
}

TEST(ConnectorCommand, FailedLookupSendsNothingMore) {
  FakeServerContext f;
  f.fake->reply(200, kList);
  auto status = run_connector_command(f.ctx, ConnectorForget{"us/ops"});
  ASSERT_FALSE(status);
  // The list request is the only one: no DELETE may follow a name that was not found.
  EXPECT_EQ(f.requests(), std::vector<std::string>{"GET /api/v1/connectors"});
  EXPECT_EQ(f.out.text(), "");
}

// Through the binary: one row per subcommand.
TEST(ConnectorScenario, Subcommands) {
  // Leaves the method at the default of Exchange; the DELETE rows set theirs explicitly.
  auto get = [](std::string target, std::string body) {
    return Exchange{.target = std::move(target), .reply = json_reply(200, std::move(body))};
  };
  // Each row lists its exchanges in the order they should happen. Showing "c 1" takes one exchange
  // and showing "eu/ops" takes two, both ending at the same encoded path. In the list row, online
  // false prints as no while the absent members print as dashes. Forgetting by name is answered
  // with 204 and an empty body, which must count as success just like the 200 with a body in the
  // JSON row.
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
       .exchanges = {get("/api/v1/connectors", kList), get("/api/v1/connectors/c%201", "{}")},
       .out = "{}\n"},
      {.name = "forget by name confirms with the name as typed",
       .args = {"connector", "forget", "eu/ops"},
       .exchanges = {get("/api/v1/connectors", kList),
                     {.method = "DELETE", .target = "/api/v1/connectors/c%201", .reply = json_reply(204, "")}},
       .out = "forgot eu/ops\n"},
      {.name = "forget in JSON mode prints ok alone",
       .args = {"--output", "json", "connector", "forget", "c9"},
       .exchanges = {{.method = "DELETE", .target = "/api/v1/connectors/c9",
                      .reply = json_reply(200, R"({"deleted": 1})")}},
       .out = "{\n  \"ok\": true\n}\n"},
      {.name = "forget of an unknown name is a usage error",
       .args = {"connector", "forget", "us/ops"},
       .exchanges = {get("/api/v1/connectors", kList)},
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
