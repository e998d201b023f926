/*
 * Fixes the terminal text of the target and connector renderers. A single list pairs each renderer
 * with a JSON reply and its expected text, and three tests pass that list to the shared render
 * harness. Where a renderer embeds text made by another formatter, the expectation calls that
 * formatter, so these cases check the embedding and not the inner layout. The other expectations
 * are written out in full, column widths included.
 */
#include "output/render_targets.h"

#include <gtest/gtest.h>

#include "output/connection_run_text.h"
#include "output/targets_text.h"
#include "output/testing/render_harness.h"

namespace wick {
namespace {

// render_target_set takes a third argument that a Renderer has no place for, so the lambda binds
// it. It captures by value because it outlives this call.
Renderer target_set(bool with_version) {
  return [with_version](const CommandContext& ctx, const Json& reply) {
    return render_target_set(ctx, reply, with_version);
  };
}

// Spliced into two replies and also parsed for their expected texts, so the reply and the
// expectation can't drift apart when the targets are edited.
const char* const kTargets = R"([{"key": "k1", "address": "10.0.0.1", "attrs": {"zone": "eu"}}])";
// Serves as both the reply and the input of format_connection_run, so the case asserts that
// render_connection_run prints just that formatter's text.
const char* const kRun = R"({"id": "run-3", "state": "applied", "effect": {"targets": {"set": "edge"}}})";

// Times differ by view: tables cut the fraction, so 12:34:56.5Z shows as 12:34:56Z, while the
// detail views keep 12:34:56.789Z in full. In a diff, added, removed and changed targets follow
// the version line in that order, marked +, - and ~. Attributes are joined by commas, as in
// rack=r2,zone=us, and an empty set shows as "-". With no changes only the version line remains.
std::vector<GoldenCase> cases() {
  // Odd values are placed on purpose in the connector cases. Three empty pod objects count as 3,
  // while the string "none" and a null workload count as 0. An empty "conditions" list drops its
  // section, yet workloads and instances keep their headings and column headers when they have no
  // rows. In the workloads table, the "stale" members of the first item must lose to the derived
  // ones: READY is 2/3 from its status and VERSION is 0.38 from its desired spec. Items without a
  // status show 0/0.
  return {
      {"target sets", render_target_sets,
       R"({"items": [{"name": "edge", "owner": "net", "source": "connection", "connection": "cmdb",
                      "version": {"version": 4, "count": 120}, "uses": ["snmp.toml"]}]})",
       "NAME  OWNER  SOURCE      CONNECTION  VERSION  TARGETS  USES\n"
       "edge  net    connection  cmdb        4        120      snmp.toml\n"},
      {"target set", target_set(false),
       std::string(R"({"name": "edge", "owner": "net", "source": "push", "version": {"version": 4},
           "total": 1, "uses": 2, "held_run": null, "targets": )") + kTargets + "}",
       std::string("name:       edge\n"
                   "owner:      net\n"
                   "source:     push\n"
                   "connection: -\n"
                   "version:    4\n"
                   "targets:    1\n"
                   "uses:       2\n"
                   "held run:   -\n"
                   "\n") +
           format_targets(Json::parse(kTargets))},
      {"target set version: created in full", target_set(true),
       std::string(R"({"version": 3, "count": 1, "created_at": "2024-05-01T12:34:56.789Z", "targets": )") +
           kTargets + "}",
       std::string("version: 3\n"
                   "targets: 1\n"
                   "created: 2024-05-01T12:34:56.789Z\n"
                   "\n") +
           format_targets(Json::parse(kTargets))},
      {"target versions", render_target_versions,
       R"({"items": [{"version": 4, "count": 120, "run_id": "run-3", "created_at": "2024-05-01T12:34:56.5Z"}]})",
       "VERSION  TARGETS  RUN    CREATED\n"
       "4        120      run-3  2024-05-01T12:34:56Z\n"},
      {"target diff", render_target_diff,
       R"({"against": 3, "version": 4,
           "added": [{"key": "k9", "attrs": {"zone": "eu"}}],
           "removed": [{"key": "k2", "attrs": {}}],
           "changed": [{"before": {"key": "k1", "attrs": {"zone": "eu"}},
                        "after": {"key": "k1", "attrs": {"rack": "r2", "zone": "us"}}}]})",
       "v3 \u2192 v4\n"
       "+ k9 zone=eu\n"
       "- k2 -\n"
       "~ k1 zone=eu \u2192 rack=r2,zone=us\n"},
      {"target diff without changes", render_target_diff,
       R"({"against": 3, "version": 4, "added": [], "removed": [], "changed": []})", "v3 \u2192 v4\n"},
      {"target runs", render_target_runs,
       R"({"items": [{"id": "run-3", "trigger": "push", "state": "applied",
                      "effect": {"targets": {"count": 120, "added": 2, "removed": 1, "version": 4}},
                      "created_at": "2024-05-01T12:34:56.5Z"}]})",
       "RUN    TRIGGER  STATE    TARGETS  ADDED  REMOVED  VERSION  CREATED\n"
       "run-3  push     applied  120      2      1        4        2024-05-01T12:34:56Z\n"},
      {"push that started a run", render_connection_run, kRun, format_connection_run(Json::parse(kRun))},
      {"connectors", render_connectors,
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
      {"connector workloads: ready, version and reason derived", render_workloads,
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

// Each of the three tests builds the list anew, so an entry added to cases() is covered by all of
// them.
TEST(RenderTargets, TableTexts) { expect_table_texts(cases()); }
// Here the replies with derived columns matter most: values computed for a table, such as 2/3,
// must not leak into the JSON.
TEST(RenderTargets, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(cases()); }
// The renderers must cope with replies of other shapes than those listed, which is why they check
// types before reading members.
TEST(RenderTargets, AnyReplyShapeRenders) { expect_any_shape_renders(cases()); }

}  // namespace
}  // namespace wick
