#include "commands/framework/dispatch.h"

#include <any>
#include <string_view>

#include <gtest/gtest.h>

#include "commands/framework/command_family.h"
#include "commands/testing/fake_server_context.h"
#include "workcopy/working_copy_update.h"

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

// Any command whose update stopped half way after keeping files names
// them with its error: the dispatcher does, so no command can forget to.
TEST(RunCommand, AHalfDoneUpdateNamesTheFilesItKept) {
  const auto run = [](const CommandContext&, const std::any&) -> Result<int> {
    const KeptSave kept{"layers/a.toml", "layers/a.toml.saved-during-import", "import"};
    return Error(UpdateLeftHalfDone(Error("failed before write layers/b.toml"), {kept}));
  };
  const CommandFamily updating{"import", "", Takes::Options, nullptr, nullptr, run};
  FakeServerContext f;
  auto status = run_command(f.ctx, ParsedCommand{&updating, {}});
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().to_string(),
            "failed before write layers/b.toml\nwarning: layers/a.toml changed while the import ran: the changed "
            "file is kept as layers/a.toml.saved-during-import");
}

}  // namespace
}  // namespace wick
