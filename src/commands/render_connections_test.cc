#include "commands/render_connections.h"

#include <gtest/gtest.h>

#include "commands/connection_run_text.h"
#include "core/json.h"
#include "core/json_text.h"
#include "output/testing/render_harness.h"

namespace wick {
namespace {

const char* const kConnectionShowBlock =
    "connection: cmdb\n"
    "kind:       servicenow\n"
    "config:     {\"instance\":\"acme\",\"tables\":[\"cmdb_ci\"]}\n"
    "credential: set\n"
    "label keys: env,team\n"
    "limits:     {\"max_hosts\":50}\n"
    "enabled:    yes\n";

const std::string kHeldRun = format_connection_run(Json::parse(R"({"id": "r3", "state": "held"})"));

std::vector<GoldenCase> connections_cases() {
  return {
      {"connection list: last run state and held flag derived per item", render_connections,
       R"({"items": [
            {"name": "cmdb", "kind": "servicenow", "label_keys": ["env", "team"], "enabled": true,
             "last_run": {"id": "r2", "state": "failed"}, "held_run": null},
            {"name": "lab", "kind": "csv", "enabled": false, "held_run": {"id": "r9"},
             "last": "stale", "held": "x"},
            null, "odd"]})",
       "NAME  KIND        KEYS      ENABLED  LAST RUN  HELD\n"
       "cmdb  servicenow  env,team  yes      failed    no\n"
       "lab   csv         -         no       -         yes\n"
       "-     -           -         -        -         no\n"
       "-     -           -         -        -         -\n"},
      {"connection list without items", render_connections, R"({})",
       "NAME  KIND  KEYS  ENABLED  LAST RUN  HELD\n"},
      {"connection runs: hosts and agents from the effect", render_connection_runs,
       R"({"items": [
            {"id": "run-2", "trigger": "schedule", "state": "applied", "exceeded": ["hosts"],
             "created_at": "2024-05-01T12:34:56.789+02:00",
             "effect": {"hosts_changed": 4, "agents_changed": 7}},
            {"id": "run-1", "trigger": "manual", "state": "failed", "hosts": 99}]})",
       "ID     TRIGGER   STATE    HOSTS  AGENTS  EXCEEDED  CREATED\n"
       "run-2  schedule  applied  4      7       hosts     2024-05-01T12:34:56Z\n"
       "run-1  manual    failed   -      -       -         -\n"},
      {"connection show without runs: en dash for an unset credential, null for absent JSON",
       render_connection, R"({"name": "lab", "credential_set": false})",
       "connection: lab\n"
       "kind:       -\n"
       "config:     null\n"
       "credential: \u2013\n"
       "label keys: -\n"
       "limits:     null\n"
       "enabled:    -\n"},
      {"created id", render_created_id, R"({"id": "op-17", "state": "running"})", "op-17\n"},
      {"created id that is a number", render_created_id, R"({"id": 17})", "\n"},
      {"created id missing", render_created_id, R"(null)", "\n"},
      {"connection show: a last run that is the held run is shown once", render_connection,
       R"({"name": "cmdb", "kind": "servicenow", "config": {"tables": ["cmdb_ci"], "instance": "acme"},
           "credential_set": true, "label_keys": ["env", "team"], "limits": {"max_hosts": 50},
           "enabled": true, "held_run": {"id": "r3", "state": "held"},
           "last_run": {"id": "r3", "state": "held"}})",
       std::string(kConnectionShowBlock) + "\nheld run:\n" + kHeldRun},
      {"connection show: held run first, then another last run", render_connection,
       R"({"name": "cmdb", "kind": "servicenow", "config": {"tables": ["cmdb_ci"], "instance": "acme"},
           "credential_set": true, "label_keys": ["env", "team"], "limits": {"max_hosts": 50},
           "enabled": true, "held_run": {"id": "r3", "state": "held"},
           "last_run": {"id": "r2", "state": "applied"}})",
       std::string(kConnectionShowBlock) + "\nheld run:\n" + kHeldRun + "\nlast run:\n" +
           format_connection_run(Json::parse(R"({"id": "r2", "state": "applied"})"))},
      // Both ids read as null: the last run counts as the (absent) held run.
      {"connection show: a last run without id and no held run is not shown", render_connection,
       R"({"name": "cmdb", "kind": "servicenow", "config": {"tables": ["cmdb_ci"], "instance": "acme"},
           "credential_set": true, "label_keys": ["env", "team"], "limits": {"max_hosts": 50},
           "enabled": true, "held_run": "r3", "last_run": {"state": "failed"}})",
       kConnectionShowBlock},
  };
}

TEST(RenderConnections, TableTexts) { expect_table_texts(connections_cases()); }
TEST(RenderConnections, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(connections_cases()); }
TEST(RenderConnections, AnyReplyShapeRenders) { expect_any_shape_renders(connections_cases()); }

// The linked stack and the discovery preview have no table form.
TEST(RenderDocument, PrettyJsonInBothModes) {
  const Json reply = Json::parse(R"({"stack": {"slug": "acme", "urls": ["https://a.example/é"]}, "n": 1})");
  for (const bool json : {false, true}) {
    const RenderRun run = run_renderer(render_document, reply, json);
    EXPECT_TRUE(run.status.ok());
    EXPECT_EQ(run.out,
              "{\n"
              "  \"n\": 1,\n"
              "  \"stack\": {\n"
              "    \"slug\": \"acme\",\n"
              "    \"urls\": [\n"
              "      \"https://a.example/é\"\n"
              "    ]\n"
              "  }\n"
              "}\n");
  }
}

}  // namespace
}  // namespace wick
