#include "commands/framework/dispatch.h"

#include <string_view>

#include <gtest/gtest.h>

#include "commands/framework/command_family.h"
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

}  // namespace
}  // namespace wick
