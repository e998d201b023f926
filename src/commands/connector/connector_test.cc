/*
 * Checks name lookup, the forget command and the rendered tables in process, with a fake server
 * that hands out queued replies and records requests. The lookup and forget tests compare the
 * recorded requests as well as the result, so a needless listing or a write after a failed lookup
 * is caught. The rendering tests share one list of golden cases, each pairing a renderer and a
 * reply with the exact text expected.
 */
#include <gtest/gtest.h>

#include "commands/connector/connector_family.h"
#include "commands/connector/connector_render.h"
#include "commands/testing/fake_server_context.h"
#include "commands/testing/listing_renderers.h"
#include "commands/testing/render_harness.h"
#include "core/json.h"
#include "grammar/usage_error.h"

namespace wick {
namespace {

// Every item is there for one case: EU/ops differs from eu/ops only in letter case, the name 5 is
// not text, the two eu/ops items test that the first wins, and eu/bad has a number as its id. The
// cursor marks the list as incomplete, yet us/ops must fail after this one page.
const char* const kList = R"({"items": [{"name": "EU/ops", "id": "upper"}, {"name": 5},
                                         {"name": "eu/ops", "id": "c 1"}, {"name": "eu/ops", "id": "c2"},
                                         {"name": "eu/bad", "id": 7}], "next_cursor": "more"})";

TEST(ResolveConnector, NamesAndIds) {
  struct Case {
    const char* name;
    std::string reference;
    std::string list_reply;  // empty: no list request expected
    std::string id;          // empty: failure expected
    std::string error = "";  // the failure, when not "no connector {}"
  };
  // The last two rows differ in kind: a reply with no items counts as a name not found, while
  // items of the wrong type are an error of the reply itself.
  const std::vector<Case> cases = {
      {"an id is taken as it is", "c 1", "", "c 1"},
      {"a name: the first exact match", "eu/ops", kList, "c 1"},
      {"case differs", "eu/OPS", kList, ""},
      {"matching item without a text id", "eu/bad", kList, ""},
      {"matching item with an empty id", "eu/ops", R"({"items": [{"name": "eu/ops", "id": ""}]})", ""},
      {"not in the first page", "us/ops", kList, ""},
      {"no items", "eu/ops", "{}", ""},
      {"items that cannot be read", "eu/ops", R"({"items": {}})", "",
       "the reply to GET /api/v1/connectors has items that are not a JSON array"},
  };
  for (const Case& c : cases) {
    // A fresh server for each case keeps the recorded requests of one from showing up in the next.
    FakeServerContext f;
    if (!c.list_reply.empty()) f.fake->reply(200, c.list_reply);
    auto id = resolve_connector(f.ctx, c.reference);
    const std::vector<std::string> expected =
        c.list_reply.empty() ? std::vector<std::string>{} : std::vector<std::string>{"GET /api/v1/connectors"};
    // Checked before the outcome, so it holds for failing lookups too: a reference without a slash
    // sends nothing, and one with a slash sends exactly one GET.
    EXPECT_EQ(f.requests(), expected) << c.name;
    // This branch must come first. The row with its own error text also has an empty id, and the
    // next branch would expect "no connector eu/ops" from it.
    if (!c.error.empty()) {
      ASSERT_FALSE(id) << c.name;
      EXPECT_EQ(id.error().to_string(), c.error) << c.name;
      // A malformed reply is not the user's mistake, so it must not carry a UsageError, unlike the
      // unknown names below.
      EXPECT_EQ(id.error().cause<UsageError>(), nullptr) << c.name;
    } else if (c.id.empty()) {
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
  // Replies are queued in the order of the requests: the listing answers the GET, the second body
  // answers the DELETE.
  table.fake->reply(200, kList).reply(200, R"({"deleted": true})");
  ASSERT_TRUE(run_connector_command(table.ctx, ConnectorCommand(ConnectorForget{"eu/ops"})));
  EXPECT_EQ(table.requests(), (std::vector<std::string>{"GET /api/v1/connectors", "DELETE /api/v1/connectors/c%201"}));
  EXPECT_EQ(table.out.text(), "forgot eu/ops\n");

  FakeServerContext json;
  json.ctx.json = true;
  // One reply is enough, because c9 has no slash and is used as the id without a listing. Its body
  // must not be printed: the output is ok alone.
  json.fake->reply(200, R"({"deleted": true})");
  ASSERT_TRUE(run_connector_command(json.ctx, ConnectorCommand(ConnectorForget{"c9"})));
  EXPECT_EQ(json.requests(), std::vector<std::string>{"DELETE /api/v1/connectors/c9"});
  EXPECT_EQ(json.out.text(), "{\n  \"ok\": true\n}\n");
}

TEST(ConnectorCommand, FailedLookupSendsNothingMore) {
  FakeServerContext f;
  // Only the listing is queued. The lookup fails on it, so neither a DELETE nor a confirmation may
  // follow.
  f.fake->reply(200, kList);
  auto status = run_connector_command(f.ctx, ConnectorCommand(ConnectorForget{"us/ops"}));
  ASSERT_FALSE(status);
  EXPECT_EQ(f.requests(), std::vector<std::string>{"GET /api/v1/connectors"});
  EXPECT_EQ(f.out.text(), "");
}

// The replies include awkward values on purpose. Pods given as "none" count as 0, and a null
// workload still takes a row. The "stale" ready and version members must give way to 2/3 and 0.38.
// The connector table drops the fraction of a second from its time, while the detail block keeps
// .789.
std::vector<GoldenCase> connector_cases() {
  return {
      {"connectors", items_renderer(connector_columns()),
       R"({"items": [{"name": "k8s-eu", "online": true, "version": "1.2.0", "assurance": "attested",
                      "instances": 14, "last_seen_at": "2024-05-01T12:34:56.5Z"}]})",
       "NAME    ONLINE  VERSION  ASSURANCE  INSTANCES  LAST SEEN\n"
       "k8s-eu  yes     1.2.0    attested   14         2024-05-01T12:34:56Z\n"},
      {"connector show: pods counted, conditions when present", render_connector,
       R"({"name": "k8s-eu", "id": "cn-1", "online": true, "version": "1.2.0", "platform": "k8s",
           "assurance": "attested", "last_seen_at": "2024-05-01T12:34:56.789Z",
           "workloads": [{"name": "collector", "managed": true, "replicas": 3, "ready_replicas": 2,
                          "pods": [{}, {}, {}]},
                         {"name": "old", "managed": false, "pods": "none"}, null],
           "conditions": [{"type": "Degraded", "message": "1 pod pending"}],
           "instance_list": [{"host": "node-1", "workload": "collector", "health": "healthy",
                              "sync": "in_sync", "version": "0.38", "flags": []}]})",
       "name:      k8s-eu\n"
       "id:        cn-1\n"
       "online:    yes\n"
       "version:   1.2.0\n"
       "platform:  k8s\n"
       "assurance: attested\n"
       "last seen: 2024-05-01T12:34:56.789Z\n"
       "\n"
       "workloads:\n"
       "NAME       MANAGED  REPLICAS  READY  PODS\n"
       "collector  yes      3         2      3\n"
       "old        no       -         -      0\n"
       "-          -        -         -      0\n"
       "\n"
       "conditions:\n"
       "TYPE      MESSAGE\n"
       "Degraded  1 pod pending\n"
       "\n"
       "instances:\n"
       "HOST    WORKLOAD   HEALTH   SYNC     VERSION  FLAGS\n"
       "node-1  collector  healthy  in_sync  0.38     -\n"},
      {"connector show: empty lists", render_connector, R"({"name": "k8s-eu", "conditions": []})",
       "name:      k8s-eu\n"
       "id:        -\n"
       "online:    -\n"
       "version:   -\n"
       "platform:  -\n"
       "assurance: -\n"
       "last seen: -\n"
       "\n"
       "workloads:\n"
       "NAME  MANAGED  REPLICAS  READY  PODS\n"
       "\n"
       "instances:\n"
       "HOST  WORKLOAD  HEALTH  SYNC  VERSION  FLAGS\n"},
      {"connector workloads: ready, version and reason derived", rows_renderer(workload_headers(), workload_row),
       R"({"items": [
            {"name": "collector", "state": "applied", "reason": "ok", "applied": true, "removed": false,
             "status": {"ready_replicas": 2, "replicas": 3}, "desired": {"spec": {"version": "0.38"}},
             "ready": "stale", "version": "stale"},
            {"name": "old", "state": "pending", "reason": null},
            null]})",
       "NAME       STATE    REASON  VERSION  APPLIED  READY  REMOVED\n"
       "collector  applied  ok      0.38     yes      2/3    no\n"
       "old        pending  -       -        -        0/0    -\n"
       "-          -        -       -        -        0/0    -\n"},
  };
}

TEST(RenderConnector, TableTexts) { expect_table_texts(connector_cases()); }
// Uses the same replies as the table test, so a derived value such as a pod count that leaked into
// the reply would show up here.
TEST(RenderConnector, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(connector_cases()); }
TEST(RenderConnector, AnyReplyShapeRenders) { expect_any_shape_renders(connector_cases()); }

}  // namespace
}  // namespace wick
