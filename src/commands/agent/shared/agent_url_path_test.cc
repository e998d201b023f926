/*
 * Checks the path built from an agent record and the message given when the record has no usable
 * id. Both tests go through agent_url_path, so agent_id is covered by way of it.
 */
#include "commands/agent/shared/agent_url_path.h"

#include <gtest/gtest.h>

#include "core/json.h"

namespace wick {
namespace {

TEST(AgentUrlPath, IdEncodedAsOneSegment) {
  struct Case {
    const char* record;
    const char* path;
  };
  // In the last case both slashes become %2F and the question mark %3F, while the dots stay, so
  // the id cannot add path segments or start a query.
  const std::vector<Case> cases = {
      {R"({"id": "a1"})", "/api/v1/agents/a1"},
      {R"({"id": "0b4f3c2e-9d1a-4f6b-8c7d-2e5f6a7b8c9d"})", "/api/v1/agents/0b4f3c2e-9d1a-4f6b-8c7d-2e5f6a7b8c9d"},
      {R"({"id": "../hosts/x?y"})", "/api/v1/agents/..%2Fhosts%2Fx%3Fy"},
  };
  for (const Case& c : cases) {
    const Result<std::string> path = agent_url_path(Json::parse(c.record), "web");
    ASSERT_TRUE(path) << c.record << ": " << path.error().to_string();
    EXPECT_EQ(*path, c.path) << c.record;
  }
}

TEST(AgentUrlPath, RecordWithoutATextIdIsRefused) {
  struct Case {
    const char* record;
    const char* message;
  };
  // A number, null, an empty text and a record that is no object are all refused alike; the kind
  // falls back to "-".
  const std::vector<Case> cases = {
      {R"({"id": 7, "kind": "vector"})", "the vector agent on web 1 has no id"},
      {R"({"kind": "telegraf"})", "the telegraf agent on web 1 has no id"},
      {R"({"id": null})", "the - agent on web 1 has no id"},
      {R"({"id": "", "kind": "telegraf"})", "the telegraf agent on web 1 has no id"},
      {"{}", "the - agent on web 1 has no id"},
      {"[]", "the - agent on web 1 has no id"},
      // Path steps: a proxy that normalises the path would resolve them.
      {R"({"id": "..", "kind": "vector"})", "the vector agent on web 1 has no id"},
      {R"({"id": "."})", "the - agent on web 1 has no id"},
  };
  for (const Case& c : cases) {
    // The space in the host shows that the message carries it unencoded.
    const Result<std::string> path = agent_url_path(Json::parse(c.record), "web 1");
    ASSERT_FALSE(path) << c.record;
    EXPECT_EQ(path.error().to_string(), c.message) << c.record;
  }
}

}  // namespace
}  // namespace wick
