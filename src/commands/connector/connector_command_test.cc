#include "commands/connector/connector_command.h"

#include <gtest/gtest.h>

#include "api/testing/run_wickctl.h"
#include "api/testing/test_pki.h"
#include "api/testing/test_server.h"
#include "api/usage_error.h"
#include "commands/testing/fake_server_context.h"

namespace wick {
namespace {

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
    const std::vector<std::string> expected =
        c.list_reply.empty() ? std::vector<std::string>{} : std::vector<std::string>{"GET /api/v1/connectors"};
    EXPECT_EQ(f.requests(), expected) << c.name;
    if (c.id.empty()) {
      ASSERT_FALSE(id) << c.name;
      EXPECT_EQ(id.error().to_string(), "no connector " + c.reference) << c.name;
      EXPECT_NE(id.error().cause<UsageError>(), nullptr) << c.name;
    } else {
      ASSERT_TRUE(id) << c.name;
      EXPECT_EQ(*id, c.id) << c.name;
    }
  }
}

TEST(ConnectorCommand, ForgetConfirmsWithTheTextAsTyped) {
  FakeServerContext table;
  table.fake->reply(200, kList).reply(200, R"({"deleted": true})");
  ASSERT_TRUE(run_connector_command(table.ctx, ConnectorForget{"eu/ops"}));
  EXPECT_EQ(table.requests(),
            (std::vector<std::string>{"GET /api/v1/connectors", "DELETE /api/v1/connectors/c%201"}));
  EXPECT_EQ(table.out.text(), "forgot eu/ops\n");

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
  EXPECT_EQ(f.requests(), std::vector<std::string>{"GET /api/v1/connectors"});
  EXPECT_EQ(f.out.text(), "");
}

// Through the binary: one row per subcommand.
TEST(ConnectorScenario, Subcommands) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> replies;  // GET or DELETE target, body
    std::vector<std::string> requests;
    std::string out;
    std::string err;
    int status;
  };
  const std::vector<Case> cases = {
      {"list",
       {"connector", "list"},
       {{"GET /api/v1/connectors", R"({"items": [{"name": "eu/ops", "online": false}]})"}},
       {"GET /api/v1/connectors"},
       "NAME    ONLINE  VERSION  ASSURANCE  INSTANCES  LAST SEEN\neu/ops  no      -        -          -          -\n",
       "",
       0},
      {"show by id goes straight to it",
       {"--output", "json", "connector", "show", "c 1"},
       {{"GET /api/v1/connectors/c%201", R"({"name": "eu/ops"})"}},
       {"GET /api/v1/connectors/c%201"},
       "{\n  \"name\": \"eu/ops\"\n}\n",
       "",
       0},
      {"show by name lists first",
       {"--output", "json", "connector", "show", "eu/ops"},
       {{"GET /api/v1/connectors", kList}, {"GET /api/v1/connectors/c%201", "{}"}},
       {"GET /api/v1/connectors", "GET /api/v1/connectors/c%201"},
       "{}\n",
       "",
       0},
      {"forget of an unknown name is a usage error",
       {"connector", "forget", "us/ops"},
       {{"GET /api/v1/connectors", kList}},
       {"GET /api/v1/connectors"},
       "",
       "error: no connector us/ops\n",
       2},
      {"workloads",
       {"connector", "workloads"},
       {{"GET /api/v1/workloads", R"({"items": []})"}},
       {"GET /api/v1/workloads"},
       "NAME  STATE  REASON  VERSION  APPLIED  READY  REMOVED\n",
       "",
       0},
  };
  for (const Case& c : cases) {
    TestServer server;
    for (const auto& [request, body] : c.replies) {
      const std::size_t space = request.find(' ');
      server.on(request.substr(0, space), request.substr(space + 1), json_reply(200, body));
    }
    WickctlRunner wickctl;
    wickctl.set_env("WICKCTL_SERVER", server.url());
    wickctl.set_env("WICKCTL_TOKEN", "wkt_test");
    wickctl.set_env("WICKCTL_CA_CERT", test_pki().ca.cert().string());
    const RunResult r = wickctl.run(c.args);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    std::vector<std::string> seen;
    for (const RecordedRequest& q : server.requests()) seen.push_back(q.method + " " + q.target);
    EXPECT_EQ(seen, c.requests) << c.name;
  }
}

}  // namespace
}  // namespace wick
