/*
 * Checks that an absolute and a relative path come back unchanged and in the order given.
 */
#include "commands/agent/enroll/entry_texts.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

TEST(EntryTextsTest, PathsInOrder) {
  EXPECT_EQ(entry_texts({"/etc/vector/vector.yaml", "relative/b.env"}),
            (std::vector<std::string>{"/etc/vector/vector.yaml", "relative/b.env"}));
}

}  // namespace
}  // namespace wick
