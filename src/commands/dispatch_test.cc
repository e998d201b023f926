#include "commands/dispatch.h"

#include <gtest/gtest.h>

#include "commands/testing/fake_server_context.h"

namespace wick {
namespace {

TEST(RunCommand, RefusesTheMainBodysOwnCommands) {
  for (TopCommand command : {TopCommand::Login, TopCommand::Context}) {
    FakeServerContext f;
    auto status = run_command(f.ctx, Commands{command, {}});
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().to_string(), "login and context are commands of wickctl itself");
    // A plain error: neither a usage error nor a server refusal, so exit 1.
    EXPECT_EQ(status.error().cause<ErrorCause>(), nullptr);
    EXPECT_EQ(f.out.text(), "");
    EXPECT_EQ(f.err.text(), "");
    EXPECT_TRUE(f.requests().empty());
  }
}

// A command whose family is not in the table yet fails plainly (exit 1)
// without a request.
TEST(RunCommand, ACommandWithoutAFamilyIsNotAvailable) {
  FakeServerContext f;
  auto status = run_command(f.ctx, Commands{TopCommand::Journey, {}});
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().to_string(), "`journey` is not available in this build");
  EXPECT_EQ(status.error().cause<ErrorCause>(), nullptr);
  EXPECT_TRUE(f.requests().empty());
}

}  // namespace
}  // namespace wick
