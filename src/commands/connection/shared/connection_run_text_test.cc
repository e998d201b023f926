/*
 * Pins the exact table text of a connection run, once for an empty object and once for a run with
 * its six fields and an effect filled in.
 */
#include "commands/connection/shared/connection_run_text.h"

#include <gtest/gtest.h>

#include "commands/connection/shared/push_effect_text.h"
#include "core/json.h"

namespace wick {
namespace {

// The summary of an absent effect (the inventory form with "-" values) is
// shown in the push-effect tests.
TEST(FormatConnectionRun, Golden) {
  // The tail is taken from format_push_effect itself, so a new wording of the empty summary does
  // not break this case; only the run's own six lines are spelled out.
  EXPECT_EQ(format_connection_run(Json::parse("{}")),
            "run:      -\n"
            "state:    -\n"
            "error:    -\n"
            "exceeded: -\n"
            "approver: -\n"
            "created:  -\n" +
                format_push_effect(Json()));
  // The outer agents_changed of 99 is a decoy: "1 of 2" shows that the counts come from the effect
  // object, not from the run.
  EXPECT_EQ(format_connection_run(Json::parse(
                R"({"id": "run-1", "state": "failed", "error": "timeout", "exceeded": true,
                    "approver": "ann", "created_at": "2024-05-01T12:34:56.789+02:00",
                    "agents_changed": 99,
                    "effect": {"agents_changed": 1, "agents_total": 2, "targets": {"set": "edge"}}})")),
            "run:      run-1\n"
            "state:    failed\n"
            "error:    timeout\n"
            "exceeded: yes\n"
            "approver: ann\n"
            "created:  2024-05-01T12:34:56.789+02:00\n"
            "target set:      edge\n"
            "targets:         -\n"
            "added:           -\n"
            "removed:         -\n"
            "changed:         -\n"
            "version written: -\n"
            "agents changed:  1 of 2\n");
}

}  // namespace
}  // namespace wick
