#include "commands/dispatch.h"

#include <gtest/gtest.h>

#include "commands/family_table.h"
#include "commands/testing/fake_server_context.h"

namespace wick {
namespace {

TEST(RunCommand, RefusesTheMainBodysOwnCommands) {
  for (TopCommand command : {TopCommand::Login, TopCommand::Context, TopCommand::Commands}) {
    FakeServerContext f;
    auto status = run_command(f.ctx, Commands{command, {}});
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().to_string(), "login, context and commands are commands of wickctl itself");
    // A plain error: neither a usage error nor a server refusal, so exit 1.
    EXPECT_EQ(status.error().cause<ErrorCause>(), nullptr);
    EXPECT_EQ(f.out.text(), "");
    EXPECT_EQ(f.err.text(), "");
    EXPECT_TRUE(f.requests().empty());
  }
}

// Every command the dispatcher is handed reaches a family.
TEST(RunCommand, EveryOtherTopCommandHasAFamily) {
  for (std::size_t i = 0; i < kTopCommandNames.size(); ++i) {
    const auto command = static_cast<TopCommand>(i);
    const bool own = command == TopCommand::Login || command == TopCommand::Context || command == TopCommand::Commands;
    EXPECT_EQ(find_family(command) == nullptr, own) << kTopCommandNames[i];
  }
}

}  // namespace
}  // namespace wick
