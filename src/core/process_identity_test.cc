#include "core/process_identity.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/testing/other_process.h"

namespace wick {
namespace {

using testing::OtherProcess;

const char* seen_name(ProcessSeen seen) {
  switch (seen) {
    case ProcessSeen::Running:
      return "running";
    case ProcessSeen::Gone:
      return "gone";
    case ProcessSeen::OutOfSight:
      return "out of sight";
  }
  return "?";
}

// What a record of a process tells of it: running or gone where it can be
// looked at, which only a process of the same boot and PID namespace can.
TEST(ProcessIdentityTest, ARecordIsLookedAtOnlyInItsOwnBootAndNamespace) {
  OtherProcess running;
  OtherProcess ended;
  const ProcessIdentity gone = ended.identity();
  ended.end();
  OtherProcess zombie;
  zombie.kill_unreaped();
  ProcessIdentity earlier = running.identity();
  earlier.ns = 0;
  earlier.host = "";
  ProcessIdentity restarted = running.identity();
  restarted.started += 1;
  ProcessIdentity other_namespace = running.identity();
  other_namespace.ns += 1;
  ProcessIdentity gone_in_other_namespace = gone;
  gone_in_other_namespace.ns += 1;
  ProcessIdentity other_boot = gone;
  other_boot.boot = "0f6bd3cc-5d8e-4a52-9bb6-000000000000";
  struct Row {
    std::string name;
    ProcessIdentity identity;
    ProcessSeen seen;
  };
  const std::vector<Row> rows = {
      {"this process", this_process(), ProcessSeen::Running},
      {"a process that runs", running.identity(), ProcessSeen::Running},
      {"a process that runs, as earlier versions record it", earlier, ProcessSeen::Running},
      {"a process that ended", gone, ProcessSeen::Gone},
      {"a process killed but not yet reaped", zombie.identity(), ProcessSeen::Gone},
      {"a process whose id was taken again", restarted, ProcessSeen::Gone},
      {"a process of another PID namespace, its id running here", other_namespace, ProcessSeen::OutOfSight},
      {"a process of another PID namespace, its id gone here", gone_in_other_namespace, ProcessSeen::OutOfSight},
      {"a process of another boot", other_boot, ProcessSeen::OutOfSight},
  };
  for (const Row& row : rows) {
    EXPECT_STREQ(seen_name(look_at_process(row.identity)), seen_name(row.seen)) << row.name;
  }
}

// This process's record names it as its own namespace numbers it, with
// the namespace and the host, as a process it started sees it.
TEST(ProcessIdentityTest, ThisProcessIsNamedWithItsNamespaceAndHost) {
  const ProcessIdentity me = this_process();
  EXPECT_NE(me.ns, 0u);
  OtherProcess child;
  EXPECT_EQ(child.identity().ns, me.ns);
  EXPECT_EQ(child.identity().host, me.host);
  EXPECT_EQ(child.identity().boot, me.boot);
}

}  // namespace
}  // namespace wick
