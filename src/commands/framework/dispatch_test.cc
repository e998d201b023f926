#include "commands/framework/dispatch.h"

#include <set>
#include <string_view>

#include <gtest/gtest.h>

#include "commands/framework/family_table.h"
#include "commands/testing/fake_server_context.h"

namespace wick {
namespace {

TEST(RunCommand, RefusesTheMainBodysOwnCommands) {
  // `login` and `context` have rows without a run function.
  for (std::string_view name : {"login", "context"}) {
    const CommandFamily own{name, "", Takes::Options, nullptr, nullptr, nullptr};
    FakeServerContext f;
    auto status = run_command(f.ctx, ParsedCommand{&own, {}});
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().to_string(), "login and context are commands of wickctl itself");
    // A plain error: neither a usage error nor a server refusal, so exit 1.
    EXPECT_EQ(status.error().cause<ErrorCause>(), nullptr);
    EXPECT_EQ(f.out.text(), "");
    EXPECT_EQ(f.err.text(), "");
    EXPECT_TRUE(f.requests().empty());
  }
}

// Every family the dispatcher is handed reaches its run function, and is
// found by its name alone; wickctl's own commands are no families.
TEST(RunCommand, EveryFamilyHasItsHooksAndIsFoundByName) {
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
