// `render` outside a working copy: host resolution, request bodies, output
// and exit status. The working-copy side is in the scenarios.
#include <gtest/gtest.h>

#include "commands/testing/family_line.h"
#include "commands/testing/preview_fixtures.h"

namespace wick {
namespace {

// The target has two forms. The agent form, agent_id, is sent when the host has exactly one agent
// of the kind and no version is given; otherwise the host form names agent_kind, agent_version and
// host. In the first row the agent whose kind is 7 does not count, so vector is the only kind and
// v1 its only agent. In the host form the name comes from the host record, not from the argument:
// web is sent as web.example, and a record without a name stops the command before the POST.
TEST(RenderCommand, TargetsAndStatus) {
  // The status depends on the diagnostics and artifact_hash together: an error gives 3 when the
  // hash is null or missing and 0 when it is 'h', in text and JSON mode alike. A warning leaves it
  // 0 even without a hash, as in the first row. Readable diagnostics go to standard error in text
  // mode only, since JSON mode has them in the reply. A content that is no string, such as 7,
  // prints as nothing.
  const std::vector<FamilyCase> cases = {
      {.name = "one agent of the host's only kind: the agent form, raw content, diagnostics on stderr",
       .args = {"web 1"},
       .replies =
           {{200, R"({"name":"web 1","agents":[{"id":"v1","kind":"vector"},{"id":"x","kind":7}]})"},
            {200,
             R"({"content":"[sources]","diagnostics":[{"level":"schema","severity":"warning","code":"a.b","message":"old"}]})"}},
       .requests = {"GET /api/v1/hosts/web%201", "POST /api/v1/preview/render"},
       .bodies = {R"({"target":{"agent_id":"v1"}})"},
       .out = "[sources]",
       .err = "warning [schema] old (a.b)\n"},
      {.name = "several kinds without --kind",
       .args = {"web"},
       .replies = {{200, kHostTwoKinds}},
       .requests = {"GET /api/v1/hosts/web"},
       .error = "host web has several agent kinds; give --kind"},
      {.name = "--kind picks the one agent of that kind",
       .args = {"web", "--kind", "vector"},
       .replies = {{200, kHostTwoKinds}, {200, R"({"content":""})"}},
       .requests = {"GET /api/v1/hosts/web", "POST /api/v1/preview/render"},
       .bodies = {R"({"target":{"agent_id":"v1"}})"}},
      {.name = "a host without agents",
       .args = {"web"},
       .replies = {{200, R"({"name":"web","agents":"none"})"}},
       .requests = {"GET /api/v1/hosts/web"},
       .error = "host web has no agents; give --kind"},
      {.name = "a host without agents with --kind: the host form",
       .args = {"web", "--kind", "logstash"},
       .replies = {{200, R"({"name":"web.example"})"}, {200, R"({"content":7})"}},
       .requests = {"GET /api/v1/hosts/web", "POST /api/v1/preview/render"},
       .bodies = {R"({"target":{"agent_kind":"logstash","agent_version":null,"host":"web.example"}})"}},
      {.name = "two agents of the kind: the host form, refused when the host record has no name",
       .args = {"web"},
       .replies = {{200, R"({"agents":[{"id":"a","kind":"vector"},{"id":"b","kind":"vector"}]})"}},
       .requests = {"GET /api/v1/hosts/web"},
       .error = "the reply to GET /api/v1/hosts/web has no name"},
      {.name = "a version always gives the host form",
       .args = {"web", "--kind", "vector", "--version", "0.40"},
       .replies = {{200, kHostTwoKinds}, {200, R"({"content":"x"})"}},
       .requests = {"GET /api/v1/hosts/web", "POST /api/v1/preview/render"},
       .bodies = {R"({"target":{"agent_kind":"vector","agent_version":"0.40","host":"web"}})"},
       .out = "x"},
      {.name = "an error without an artifact exits 3",
       .args = {"web", "--kind", "vector"},
       .replies =
           {{200, kHostTwoKinds},
            {200,
             R"({"artifact_hash":null,"diagnostics":[{"level":"schema","severity":"error","code":"a.b","message":"bad"}]})"}},
       .requests = {"GET /api/v1/hosts/web", "POST /api/v1/preview/render"},
       .bodies = {R"({"target":{"agent_id":"v1"}})"},
       .err = "error [schema] bad (a.b)\n",
       .status = 3},
      {.name = "an error without an artifact exits 3 in JSON mode too",
       .args = {"web", "--kind", "vector"},
       .replies = {{200, kHostTwoKinds},
                   {200, R"({"diagnostics":[{"level":"schema","severity":"error","code":"a.b","message":"bad"}]})"}},
       .requests = {"GET /api/v1/hosts/web", "POST /api/v1/preview/render"},
       .bodies = {R"({"target":{"agent_id":"v1"}})"},
       .out = "{\n  \"diagnostics\": [\n    {\n      \"code\": \"a.b\",\n      \"level\": \"schema\",\n      "
              "\"message\": \"bad\",\n      \"severity\": \"error\"\n    }\n  ]\n}\n",
       .status = 3,
       .json = true},
      {.name = "an error with an artifact exits 0",
       .args = {"web", "--kind", "vector"},
       .replies =
           {{200, kHostTwoKinds},
            {200,
             R"({"artifact_hash":"h","content":"x","diagnostics":[{"level":"schema","severity":"error","code":"a.b","message":"bad"}]})"}},
       .requests = {"GET /api/v1/hosts/web", "POST /api/v1/preview/render"},
       .bodies = {R"({"target":{"agent_id":"v1"}})"},
       .out = "x",
       .err = "error [schema] bad (a.b)\n"},
      {.name = "an error with an artifact exits 0, in JSON mode too",
       .args = {"web", "--kind", "vector"},
       .replies =
           {{200, kHostTwoKinds},
            {200,
             R"({"artifact_hash":"h","diagnostics":[{"level":"schema","severity":"error","code":"a.b","message":"bad"}]})"}},
       .requests = {"GET /api/v1/hosts/web", "POST /api/v1/preview/render"},
       .bodies = {R"({"target":{"agent_id":"v1"}})"},
       .out = "{\n  \"artifact_hash\": \"h\",\n  \"diagnostics\": [\n    {\n      \"code\": \"a.b\",\n      \"level\": "
              "\"schema\",\n      \"message\": \"bad\",\n      \"severity\": \"error\"\n    }\n  ]\n}\n",
       .json = true},
  };
  // The command name is given here, so the args of a row start with the host. The bodies list
  // holds the POST body alone, and a row with an error expects the host lookup and no POST after
  // it. An agents member that is no list counts as no agents: the command then asks for --kind,
  // and with one it sends the host form.
  for (const FamilyCase& c : cases) check_family_case("render", c);
}

}  // namespace
}  // namespace wick
