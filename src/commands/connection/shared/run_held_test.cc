#include "commands/connection/shared/run_held.h"

#include <optional>

#include <gtest/gtest.h>

#include "core/json.h"

namespace wick {
namespace {

TEST(RunIsHeld, StateNamesReadOthersFail) {
  struct Case {
    const char* run;
    std::optional<bool> held;  // nullopt: cannot be read
  };
  const Case cases[] = {
      {R"({"state":"held"})", true},
      {R"({"state":"applied"})", false},
      {R"({"state":"partially_applied-2"})", false},
      {R"({})", false},
      {R"({"state":null})", false},
      {"null", false},
      {R"({"state":"held "})", std::nullopt},
      {R"({"state":"held\n"})", std::nullopt},
      {R"j({"state":"held (by ann)"})j", std::nullopt},
      {R"({"state":"Held"})", std::nullopt},
      {R"({"state":""})", std::nullopt},
      {R"({"state":["held"]})", std::nullopt},
      {R"({"state":true})", std::nullopt},
  };
  for (const Case& c : cases) {
    const Result<bool> held = run_is_held(Json::parse(c.run));
    if (c.held) {
      ASSERT_TRUE(held) << c.run << ": " << held.error().to_string();
      EXPECT_EQ(*held, *c.held) << c.run;
    } else {
      EXPECT_FALSE(held) << c.run;
    }
  }
  EXPECT_EQ(run_is_held(Json::parse(R"({"state":"held\n\u001b[2J"})")).error().to_string(),
            R"(the run's state "held\n\u001b[2J" cannot be read)");
}

}  // namespace
}  // namespace wick
