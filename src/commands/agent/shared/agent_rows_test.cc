/*
 * Compares whole rendered tables with expected text, so column widths, padding and line ends are
 * checked along with the cell values. The inputs run from complete records to values that are no
 * array at all.
 */
#include "commands/agent/shared/agent_rows.h"

#include <gtest/gtest.h>

#include "core/json.h"

namespace wick {
namespace {

TEST(RenderAgentRows, Golden) {
  struct Case {
    const char* name;
    const char* agents;
    const char* text;
  };
  // The second record holds near misses: revision 4.0 is no integer, "41" is a text and "true" is
  // not the boolean, so those cells all show "-". In the third, 9223372036854775808 is one more
  // than the largest signed 64-bit integer, so it shows "-" too.
  const Case cases[] = {
      {"cells, sync reasons, revisions and flags",
       R"([{"host_name": "web-1", "kind": "telegraf", "version": "1.30.1", "health": "healthy",
            "sync": "stale", "sync_reason": "no heartbeat", "desired": {"revision": 42},
            "applied": {"revision": 41}, "pending_approval": true, "quarantined": true},
           {"host_name": "web-2", "kind": "vector", "sync": "in_sync", "sync_reason": null,
            "desired": {"revision": 4.0}, "applied": {"revision": "41"}, "quarantined": "true",
            "flags": ["x"]},
           {"sync_reason": "unknown host", "applied": {"revision": 9223372036854775808},
            "pending_approval": false, "quarantined": true}])",
       "HOST   KIND      VERSION  HEALTH   SYNC                  DESIRED  APPLIED  FLAGS\n"
       "web-1  telegraf  1.30.1   healthy  stale (no heartbeat)  r42      r41      pending-approval,quarantined\n"
       "web-2  vector    -        -        in_sync               -        -        -\n"
       "-      -         -        -        - (unknown host)      -        -        quarantined\n"},
      {"empty array", "[]", "HOST  KIND  VERSION  HEALTH  SYNC  DESIRED  APPLIED  FLAGS\n"},
      {"not an array", R"({"host_name": "web-1"})", "HOST  KIND  VERSION  HEALTH  SYNC  DESIRED  APPLIED  FLAGS\n"},
      {"null", "null", "HOST  KIND  VERSION  HEALTH  SYNC  DESIRED  APPLIED  FLAGS\n"},
  };
  // The case name is printed on a mismatch, and EXPECT lets the remaining cases run.
  for (const Case& c : cases) EXPECT_EQ(render_agent_rows(Json::parse(c.agents)), c.text) << c.name;
}

}  // namespace
}  // namespace wick
