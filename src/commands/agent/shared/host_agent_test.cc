/*
 * Runs resolve_host_agent against a fake server whose reply is queued beforehand, then checks the
 * chosen agent or the error. The table covers replies that arrive with status 200, and a separate
 * test covers a request the server refuses.
 */
#include "commands/agent/shared/host_agent.h"

#include <gtest/gtest.h>

#include "api/api_error.h"
#include "commands/testing/fake_server_context.h"
#include "core/json.h"

namespace wick {
namespace {

TEST(ResolveHostAgent, ChoosesTheOneMatchingAgent) {
  const std::string two = R"({"agents":[{"id":"a1","kind":"telegraf"},{"id":"a2","kind":"vector"}]})";
  struct Case {
    const char* name;
    std::string host_reply;
    std::optional<AgentKind> kind;
    std::string agent_id;  // empty when an error is expected
    std::string message;
  };
  // The host is "web 1" throughout: messages show it as typed, while the request path, and the
  // message that quotes that path, have web%201. The last case pairs a missing kind and a numeric
  // kind with one real match, so a3 is the only candidate left.
  const std::vector<Case> cases = {
      {"one agent, no kind", R"({"agents":[{"id":"a1","kind":"telegraf"}]})", std::nullopt, "a1", ""},
      {"one agent without kind member, no kind", R"({"agents":[{"id":"a1"}]})", std::nullopt, "a1", ""},
      {"two agents, kind chooses", two, AgentKind::Vector, "a2", ""},
      {"two agents, no kind", two, std::nullopt, "", "host web 1 has several agents; give --kind"},
      {"two agents, kind absent", two, AgentKind::Logstash, "", "host web 1 has no logstash agent"},
      {"several of the kind", R"({"agents":[{"id":"a1","kind":"vector"},{"id":"a2","kind":"vector"}]})",
       AgentKind::Vector, "", "host web 1 has several vector agents"},
      {"no agents", R"({"agents":[]})", std::nullopt, "", "host web 1 has no agents"},
      {"agents not an array", R"({"agents":{"kind":"telegraf"}})", std::nullopt, "", "host web 1 has no agents"},
      {"reply not an object", R"("web 1")", AgentKind::Telegraf, "",
       "the reply to GET /api/v1/hosts/web%201 is not a JSON object"},
      {"agents without text kind dropped for a kind",
       R"({"agents":[{"id":"a1"},{"id":"a2","kind":7},{"id":"a3","kind":"elastic-agent"}]})", AgentKind::ElasticAgent,
       "a3", ""},
  };
  for (const Case& c : cases) {
    // A fresh context for each case keeps the request log to that case alone.
    FakeServerContext f;
    f.fake->reply(200, c.host_reply);
    auto agent = resolve_host_agent(f.ctx, "web 1", c.kind);
    // Exactly one request is expected, also in the cases that end in an error.
    EXPECT_EQ(f.requests(), std::vector<std::string>{"GET /api/v1/hosts/web%201"}) << c.name;
    if (c.agent_id.empty()) {
      ASSERT_FALSE(agent) << c.name;
      EXPECT_EQ(agent.error().to_string(), c.message) << c.name;
      // A plain error (exit 1), not a usage error or a server refusal.
      EXPECT_EQ(agent.error().cause<ErrorCause>(), nullptr) << c.name;
    } else {
      ASSERT_TRUE(agent) << c.name << ": " << agent.error().to_string();
      EXPECT_EQ(member_or_null(*agent, "id"), c.agent_id) << c.name;
    }
  }
}

// The server's refusal must keep its ApiError cause, so that callers can still read the status,
// unlike the plain errors of the table above.
TEST(ResolveHostAgent, AFailedHostRequestIsItsError) {
  FakeServerContext f;
  f.fake->reply(404, R"({"title":"Not Found","detail":"no host web"})");
  auto agent = resolve_host_agent(f.ctx, "web", std::nullopt);
  ASSERT_FALSE(agent);
  ASSERT_NE(agent.error().cause<ApiError>(), nullptr);
  EXPECT_EQ(agent.error().cause<ApiError>()->status, 404);
}

}  // namespace
}  // namespace wick
