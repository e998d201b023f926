// The previews outside a working copy: host resolution, request bodies,
// output and exit status. The working-copy side is in the scenarios.
#include <gtest/gtest.h>

#include "commands/testing/family_line.h"

namespace wick {
namespace {

// One agent of each kind: without --kind the choice is open, with --kind vector it is v1 alone,
// with --kind telegraf t1 alone.
constexpr const char* kHostTwoKinds = R"({"name":"web","agents":[{"id":"t1","kind":"telegraf"},{"id":"v1","kind":"vector"}]})";

// The host is fetched first because the target is built from its agents. The kind is the one
// given, or else the only kind the agents have. If one agent has that kind and no version is
// given, the target is its agent_id; otherwise it is the kind, version and host name. When no kind
// can be settled the run ends after the GET, so those cases list a single request.
TEST(RenderCommand, TargetsAndStatus) {
  // Odd replies are read as if the field were missing: the agent with kind 7 does not count, which
  // leaves vector as the only kind of "web 1", and "agents":"none" is a host without agents.
  // Content 7 prints nothing. The host form takes the name from the reply and not from the command
  // line, hence "web.example" for the argument web. An error diagnostic gives status 3 with a null
  // artifact_hash and 0 with the hash "h".
  const std::vector<FamilyCase> cases = {
      {.name = "one agent of the host's only kind: the agent form, raw content, diagnostics on stderr",
       .args = {"web 1"},
       .replies = {{200, R"({"name":"web 1","agents":[{"id":"v1","kind":"vector"},{"id":"x","kind":7}]})"},
                   {200, R"({"content":"[sources]","diagnostics":[{"level":"schema","severity":"warning","code":"a.b","message":"old"}]})"}},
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
      {.name = "two agents of the kind: the host form, host null when unnamed",
       .args = {"web"},
       .replies = {{200, R"({"agents":[{"id":"a","kind":"vector"},{"id":"b","kind":"vector"}]})"},
                   {200, R"({"content":"x"})"}},
       .requests = {"GET /api/v1/hosts/web", "POST /api/v1/preview/render"},
       .bodies = {R"({"target":{"agent_kind":"vector","agent_version":null,"host":null}})"},
       .out = "x"},
      {.name = "a version always gives the host form",
       .args = {"web", "--kind", "vector", "--version", "0.40"},
       .replies = {{200, kHostTwoKinds}, {200, R"({"content":"x"})"}},
       .requests = {"GET /api/v1/hosts/web", "POST /api/v1/preview/render"},
       .bodies = {R"({"target":{"agent_kind":"vector","agent_version":"0.40","host":"web"}})"},
       .out = "x"},
      {.name = "an error without an artifact exits 3",
       .args = {"web", "--kind", "vector"},
       .replies = {{200, kHostTwoKinds},
                   {200, R"({"artifact_hash":null,"diagnostics":[{"level":"schema","severity":"error","code":"a.b","message":"bad"}]})"}},
       .requests = {"GET /api/v1/hosts/web", "POST /api/v1/preview/render"},
       .bodies = {R"({"target":{"agent_id":"v1"}})"},
       .err = "error [schema] bad (a.b)\n",
       .status = 3},
      {.name = "an error with an artifact exits 0, in JSON mode too",
       .args = {"web", "--kind", "vector"},
       .replies = {{200, kHostTwoKinds},
                   {200, R"({"artifact_hash":"h","diagnostics":[{"level":"schema","severity":"error","code":"a.b","message":"bad"}]})"}},
       .requests = {"GET /api/v1/hosts/web", "POST /api/v1/preview/render"},
       .bodies = {R"({"target":{"agent_id":"v1"}})"},
       .out = "{\n  \"artifact_hash\": \"h\",\n  \"diagnostics\": [\n    {\n      \"code\": \"a.b\",\n      \"level\": \"schema\",\n      \"message\": \"bad\",\n      \"severity\": \"error\"\n    }\n  ]\n}\n",
       .json = true},
  };
  // The cases hold just the arguments; the command's name is passed here, so {"web"} runs as
  // render web.
  for (const FamilyCase& c : cases) check_family_case("render", c);
}

// The target is found as for render: --kind telegraf leaves one agent, so the body names t1. The
// key argument is sent as "path", and without a working copy the body has neither base_revision
// nor changes.
TEST(ExplainCommand, ProvenanceText) {
  // The winner's line shows its precedence, directive and value. The overridden step names its
  // template before the file that uses it, then the use and the sets it reads. That step's line
  // ends in (route), with neither its precedence 2.5 nor its directive set, and as the step has no
  // value nothing follows.
  check_family_case(
      "explain",
      {.name = "winner then overridden steps",
       .args = {"web", "inputs.cpu.options.percpu", "--kind", "telegraf"},
       .replies = {{200, kHostTwoKinds},
                   {200, R"({"entries":[{"path":"inputs.cpu.options.percpu","value":true,
                     "winner":{"file":"layers/a.toml","precedence":200,"directive":"append","value":true},
                     "overridden":[{"file":"f.toml","template_file":"t.toml","use":"u","target_sets":["x","y"],"precedence":2.5,"directive":"set"}]}]})"}},
       .requests = {"GET /api/v1/hosts/web", "POST /api/v1/preview/explain"},
       .bodies = {R"({"path":"inputs.cpu.options.percpu","target":{"agent_id":"t1"}})"},
       .out = "inputs.cpu.options.percpu = true\n"
              "  \u2190 layers/a.toml  (200, append) true\n"
              "  \u2190 t.toml via f.toml (use u, reading x, y)  (route)\n"});
}

// Impact has no host to look up, so the POST is the only request. With --by the columns follow the
// option and not the groups: version is in no group and still gets a column of dashes.
TEST(ImpactCommand, GroupsAndRequirements) {
  // The two --by options are joined to "owner,stage,version". The last column shows a group's
  // count, else its agents, else a dash. A satisfied requirement is marked as such; the rule 7 is
  // no string and prints as nothing, which leaves three spaces before "(satisfied)". Without --by
  // the first group's keys z and a become the columns A and Z, in sorted order.
  const std::vector<FamilyCase> cases = {
      {.name = "outside a working copy without --by: the empty object",
       .replies = {{200, "{}"}},
       .requests = {"POST /api/v1/preview/impact"},
       .bodies = {"{}"}},
      {.name = "--by values split at every comma, in order",
       .args = {"--by", "owner,stage", "--by", "version"},
       .replies = {{200, R"({"agents_changed":3,"distinct_artifacts":2,
                      "groups":[{"key":{"owner":"sre","stage":"prod"},"count":2},{"key":{"owner":"db"},"agents":["a"]},{"key":{}}],
                      "requirements":[{"rule":"prod","team":"sre","four_eyes":true,"satisfied":false,"reason":"stage prod"},
                                      {"rule":7,"satisfied":true,"reason":"r"}]})"}},
       .requests = {"POST /api/v1/preview/impact"},
       .bodies = {R"({"group_by":"owner,stage,version"})"},
       .out = "agents changed:     3\n"
              "distinct artifacts: 2\n"
              "\n"
              "OWNER  STAGE  VERSION  AGENTS\n"
              "sre    prod   -        2\n"
              "db     -      -        a\n"
              "-      -      -        -\n"
              "\n"
              "requirements:\n"
              "  prod team sre, four eyes: stage prod\n"
              "   (satisfied): r\n"},
      {.name = "keys of the first group when --by is not given; one summary line has no fill",
       .replies = {{200, R"({"agents_changed":1,"groups":[{"key":{"z":1,"a":"x"},"count":1}]})"}},
       .requests = {"POST /api/v1/preview/impact"},
       .bodies = {"{}"},
       .out = "agents changed: 1\n\nA  Z  AGENTS\nx  1  1\n"},
  };
  for (const FamilyCase& c : cases) check_family_case("impact", c);
}

// Without a working copy there is no overlay to send, so the body holds the levels alone. The
// status follows "ok" and not the diagnostics: a missing "ok" gives 3, while true passes even
// beside an error.
TEST(ValidateCommand, OutsideAWorkingCopy) {
  // The version 3 is no string and is left out, so the summary reads "for 1.2, 1.3". A reply
  // without "checked" prints zero for both counts. With a path the command stops before its
  // request, as the case lists none.
  const std::vector<FamilyCase> cases = {
      {.name = "only levels are sent; ok absent is a failed check",
       .replies = {{200, R"({"checked":{"files":2,"artifacts":1,"agent_versions":["1.2",3,"1.3"]}})"}},
       .requests = {"POST /api/v1/preview/validate"},
       .bodies = {R"({"levels":["syntax","spec","schema"]})"},
       .out = "failed: 2 file(s) changed, 1 artifact(s) rendered for 1.2, 1.3\n",
       .status = 3},
      {.name = "ok true passes whatever the diagnostics say",
       .replies = {{200, R"({"ok":true,"diagnostics":[{"level":"spec","severity":"error","code":"a.b","message":"m","file":"x.toml"}]})"}},
       .requests = {"POST /api/v1/preview/validate"},
       .bodies = {R"({"levels":["syntax","spec","schema"]})"},
       .out = "error [spec] x.toml: m (a.b)\nok: 0 file(s) changed, 0 artifact(s) rendered\n"},
      {.name = "paths outside a working copy send nothing",
       .args = {"layers"},
       .error = "paths need a working copy"},
  };
  for (const FamilyCase& c : cases) check_family_case("validate", c);
}

}  // namespace
}  // namespace wick
