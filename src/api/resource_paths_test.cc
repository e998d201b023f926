/*
 * Checks each prefix along with ids that need encoding: a slash, a blank, and "..", whose dots
 * would otherwise climb a level.
 */
#include "api/resource_paths.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

TEST(ResourcePaths, PrefixAndEncodedSegment) {
  EXPECT_EQ(change_set_path("12"), "/api/v1/change-sets/12");
  EXPECT_EQ(rollout_path("a/b"), "/api/v1/rollouts/a%2Fb");
  EXPECT_EQ(connection_path("my conn"), "/api/v1/connections/my%20conn");
  EXPECT_EQ(target_set_path(".."), "/api/v1/targets/%2E%2E");
}

}  // namespace
}  // namespace wick
