/*
 * Holds one list of cases and puts it through three checks of the render harness: the exact table
 * text, the JSON mode, and replies of other shapes. A case names a renderer, a reply and the text
 * expected from it, so a new printer is covered by all three once it has a row. Printers that need
 * more than the context and the reply are wrapped first to fit the common signature.
 */
#include "commands/agent/agent_renderers.h"

#include <gtest/gtest.h>

#include "commands/agent/agent_text.h"
#include "commands/agent_rows.h"
#include "core/json.h"
#include "output/testing/render_harness.h"

namespace wick {
namespace {

// The lambda holds its own copy of the keys, since the parameter is gone by the time the harness
// calls the renderer.
Renderer summary_by(std::vector<std::string> by) {
  return [by](const CommandContext& ctx, const Json& reply) { return render_agents_summary(ctx, reply, by); };
}

// The host is fixed to differ from the "other" in the reply of its case, so a printer that read
// the reply would fail.
Status diagnostics_request_from_web1(const CommandContext& ctx, const Json& reply) {
  return render_diagnostics_request(ctx, reply, "web-1");
}

// A bare array, used twice: wrapped in an object under "items" as the reply, and parsed alone for
// the rows expected from render_agent_rows.
const char* const kAgents =
    R"([{"host_name": "web-1", "kind": "telegraf", "health": "healthy", "sync": "in_sync",
         "desired": {"revision": 4}, "applied": {"revision": 4}}])";

// The expected text is made by format_agent from this same record. The case therefore shows that
// the printer passes that text on unchanged, not that the text itself is right.
const char* const kShownAgent =
    R"({"host_name": "web-1", "kind": "vector", "id": "a1", "health": "degraded", "health_message": "disk full",
        "quarantined": true, "pin_id": "p-1"})";

// Several rows fix what happens to gaps. A group without "sync" shows "-" in that column, a reply
// without groups keeps headings and total, and content that is an object prints nothing. In the
// live case the empty output gives "=null", the numeric id 5 gives an empty name before "=7", and
// the received "outs" of "stale" gives way to the derived text.
std::vector<GoldenCase> agent_cases() {
  // Times differ by column: "updated_at" of a unit loses its fraction, 12:34:56.1Z becoming
  // 12:34:56Z, while "ts" of logs and events and the latest sample of a pipeline keep theirs.
  // Column widths follow the widest cell, so a changed value in a reply can move the spacing of
  // the whole expected table.
  return {
      {"agents", render_agents, std::string(R"({"items": )") + kAgents + "}",
       render_agent_rows(Json::parse(kAgents))},
      {"agents summary by health and sync", summary_by({"health", "sync"}),
       R"({"groups": [{"key": {"health": "healthy", "sync": "in_sync"}, "count": 12},
                      {"key": {"health": "degraded"}, "count": 1}], "total": 13})",
       "HEALTH    SYNC     AGENTS\n"
       "healthy   in_sync  12\n"
       "degraded  -        1\n"
       "total: 13\n"},
      {"agents summary without keys", summary_by({}), R"({"groups": [{"count": 4}], "total": 4})",
       "AGENTS\n"
       "4\n"
       "total: 4\n"},
      {"agents summary: keys upper-cased, groups missing", summary_by({"zone.é"}), R"({})",
       "ZONE.É  AGENTS\n"
       "total: -\n"},
      {"agent show: the detail text of the record", render_agent, kShownAgent,
       format_agent(Json::parse(kShownAgent))},
      {"agent config exactly as received", render_agent_config, R"({"content": "[agent]\n  interval = \"10s\""})",
       "[agent]\n  interval = \"10s\""},
      {"agent config that is no text", render_agent_config, R"({"content": {"a": 1}})", ""},
      {"agent pipeline", render_agent_pipeline,
       R"({"artifact_hash": "abc123", "history_status": "complete",
           "latest_sample_at": "2024-05-01T12:34:56.789Z",
           "topology": {"components": [{"id": "c1", "section": "inputs", "component_type": "cpu",
                                        "instance_key": "cpu#1"}],
                        "edges": [{"source": "c1", "output": "default", "target": "c2"}]}})",
       "artifact:      abc123\n"
       "history:       complete\n"
       "latest sample: 2024-05-01T12:34:56.789Z\n"
       "ID  SECTION  TYPE  INSTANCE\n"
       "c1  inputs   cpu   cpu#1\n"
       "\n"
       "edges:\n"
       "SOURCE  OUTPUT   TARGET\n"
       "c1      default  c2\n"},
      {"agent live: counters and outputs derived per component", render_agent_live,
       R"({"state": "ok", "error": null, "result": {"version": "0.9.1", "components": [
            {"component_id": "in", "on_type": "source", "metrics": {"received_events_total": 100,
             "sent_events_total": 90}, "outputs": [{"output_id": "out", "sent_events_total": 42}, {}]},
            {"component_id": "sink", "on_type": "sink", "outs": "stale",
             "outputs": [{"output_id": 5, "sent_events_total": "7"}]},
            {"component_id": "bare"}]}})",
       "state:   ok\n"
       "version: 0.9.1\n"
       "error:   -\n"
       "ID    TYPE    RECEIVED  SENT  OUTPUTS\n"
       "in    source  100       90    out=42 =null\n"
       "sink  sink    -         -     =7\n"
       "bare  -       -         -     -\n"},
      {"agent restart", render_restart, R"({"id": "act-1"})", "restart requested (act-1)\n"},
      {"agent units", render_agent_units,
       R"({"items": [{"component_id": "system/metrics", "unit_id": "u1", "unit_type": "input",
                      "state": "HEALTHY", "updated_at": "2024-05-01T12:34:56.1Z", "message": "ok"}]})",
       "COMPONENT       UNIT  TYPE   STATE    UPDATED               MESSAGE\n"
       "system/metrics  u1    input  HEALTHY  2024-05-01T12:34:56Z  ok\n"},
      {"agent logs: ts in full", render_agent_logs,
       R"({"items": [{"ts": "2024-05-01T12:34:56.1Z", "level": "warn", "source": "agent",
                      "instance_key": null, "message": "slow"}]})",
       "TIME                    LEVEL  SOURCE  INSTANCE  MESSAGE\n"
       "2024-05-01T12:34:56.1Z  warn   agent   -         slow\n"},
      {"agent events", render_agent_events,
       R"({"items": [{"ts": "2024-05-01T12:34:56.1Z", "field": "health", "from": "healthy",
                      "to": "degraded", "detail": "cpu"}]})",
       "TIME                    FIELD   FROM     TO        DETAIL\n"
       "2024-05-01T12:34:56.1Z  health  healthy  degraded  cpu\n"},
      {"agent action", render_action_queued, R"({"type": "reload", "id": "act-2"})",
       "queued reload action act-2\n"},
      {"diagnostics request names the host argument", diagnostics_request_from_web1,
       R"({"id": "d-1", "host": "other"})", "requested diagnostics d-1 from web-1\n"},
      {"diagnostics list", render_diagnostics_list,
       R"({"items": [{"action_id": "d-1", "state": "ready", "size": 2048,
                      "requested_at": "2024-05-01T12:34:56+02:00"}]})",
       "ACTION  STATE  SIZE  REQUESTED             ERROR\n"
       "d-1     ready  2048  2024-05-01T12:34:56Z  -\n"},
      {"bundle download", render_bundle_download, R"({"file": "diag-web-1.zip", "size": 123456})",
       "wrote diag-web-1.zip (123456 bytes)\n"},
      {"bundle download without size", render_bundle_download, R"({"file": "d.zip"})",
       "wrote d.zip (null bytes)\n"},
  };
}

// Compares against the expected text of each case, down to spaces and line ends.
TEST(RenderAgent, TableTexts) { expect_table_texts(agent_cases()); }
// The list is built anew for each test, so no test sees what another did to its cases.
TEST(RenderAgent, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(agent_cases()); }
// The type tests ahead of each conversion in the printers matter here: a member of an unexpected
// type has to end in some text and not in an exception.
TEST(RenderAgent, AnyReplyShapeRenders) { expect_any_shape_renders(agent_cases()); }

}  // namespace
}  // namespace wick
