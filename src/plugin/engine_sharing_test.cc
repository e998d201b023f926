#include <gtest/gtest.h>

#include "journey/script_check.h"
#include "plugin/testing/fixtures.h"
#include "plugin/wasm_engine.h"

namespace wick {
namespace {

// The engine allows one context per thread: the journey check makes its own
// elsewhere, so it works on a thread that already holds the plug-in host's,
// and leaves that one usable.
TEST(EngineSharing, JourneyCheckBesideThePluginHostsContext) {
  auto before = compile_wasm(testing::fixture_module("loop"));
  ASSERT_TRUE(before.ok()) << before.error().to_string();
  EXPECT_EQ(check_journey_script("fetch(1);"),
            std::vector<std::string>{"line 1: fetch is not available in journey scripts"});
  const auto failed = check_journey_script("app.click(");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].rfind("line 1: syntax error: SyntaxError: ", 0), 0u) << failed[0];
  auto after = compile_wasm(testing::fixture_module("loop"));
  EXPECT_TRUE(after.ok()) << after.error().to_string();
}

}  // namespace
}  // namespace wick
