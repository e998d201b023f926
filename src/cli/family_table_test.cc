#include "cli/family_table.h"

#include <set>
#include <string_view>

#include <gtest/gtest.h>

namespace wick {
namespace {

// Every family the dispatcher is handed reaches its run function, and is
// found by its name alone; wickctl's own commands are no families.
TEST(FamilyTable, EveryFamilyHasItsHooksAndIsFoundByName) {
  std::set<std::string_view> names;
  for (const CommandFamily& family : command_families()) {
    EXPECT_TRUE(names.insert(family.name).second) << family.name;
    EXPECT_FALSE(family.about.empty()) << family.name;
    EXPECT_TRUE(family.augment && family.read && family.run) << family.name;
    EXPECT_EQ(find_family(family.name), &family) << family.name;
  }
  for (std::string_view own : {"login", "context", "commands"}) EXPECT_EQ(find_family(own), nullptr) << own;
}

}  // namespace
}  // namespace wick
