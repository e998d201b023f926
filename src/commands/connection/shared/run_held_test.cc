#include "commands/connection/shared/run_held.h"

#include <optional>

#include <gtest/gtest.h>

#include "core/json.h"

namespace wick {
namespace {

// "held" alone is held; every other text is the server's word that the
// run was not, but one that reads as held but for letter case, blanks or
// what follows it, and a run without a text state, cannot be told from a
// held one and fail.
TEST(RunIsHeld, HeldOtherTextsOrUnreadable) {
  struct Case {
    const char* run;
    std::optional<bool> held;  // nullopt: cannot be read
  };
  const Case cases[] = {
      {R"({"state":"held"})", true},
      {R"({"state":"applied"})", false},
      {R"({"state":"partially_applied-2"})", false},
      {R"({"state":"Applied"})", false},
      {R"({"state":"pending approval"})", false},
      {R"({"state":""})", false},
      {R"({"state":"on hold"})", false},
      {R"({"state":"unheld"})", false},
      {R"({"state":"hel"})", false},
      {R"({"state":"held "})", std::nullopt},
      {R"({"state":"held\n"})", std::nullopt},
      {R"j({"state":"held (by ann)"})j", std::nullopt},
      {R"({"state":"heldover"})", std::nullopt},
      {R"({"state":"Held"})", std::nullopt},
      {R"({"state":"HELD"})", std::nullopt},
      {R"({"state":" held"})", std::nullopt},
      {R"({"state":"\t\nheld"})", std::nullopt},
      {R"({"state":"\u00a0\u3000Held"})", std::nullopt},
      {R"({})", std::nullopt},
      {R"({"state":null})", std::nullopt},
      {R"({"state":["held"]})", std::nullopt},
      {R"({"state":true})", std::nullopt},
      {R"({"state":3})", std::nullopt},
      {"null", std::nullopt},
      {R"("held")", std::nullopt},
      {R"([{"state":"applied"}])", std::nullopt},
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
  EXPECT_EQ(run_is_held(Json::parse(R"({"state":null})")).error().to_string(), "the run has no state");
  EXPECT_EQ(run_is_held(Json::parse("7")).error().to_string(), "the run is not a JSON object");
}

}  // namespace
}  // namespace wick
