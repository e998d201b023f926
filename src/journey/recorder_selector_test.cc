/*
 * Covers the path from recorder parts to the selector chosen for a step. Conversion is checked
 * through rank, rendered text and source, so the cases depend on render_selector as well as on
 * convert_recorder_selector. The choice among several selectors is checked by comparing their
 * source strings, which tell the candidates apart without looking into the variants.
 */
#include "journey/recorder_selector.h"

#include <gtest/gtest.h>

#include "core/json.h"

namespace wick {
namespace {

// The rendered text stands in for the variant: its key (role, name, text, css, xpath or pierce)
// shows which selector type was built, and its quoting shows how the value is escaped.
TEST(ConvertRecorderSelector, VariantRankAndScriptText) {
  struct Case {
    std::vector<std::string> parts;
    std::uint8_t rank;
    std::string text;
    std::string source;
  };
  // The bare words aria, xpath and pierce have 4, 5 and 6 characters, so each stops at a different
  // length check in the conversion and must still come out as CSS. Prefixes are case-sensitive,
  // which makes Text/x CSS too. An empty role, as in aria/Cancel[role=""], is kept as an empty
  // string and not treated as absent.
  const Case cases[] = {
      {{"aria/Submit[role=\"button\"]"}, 0, "{ role: \"button\", name: \"Submit\" }", "aria/Submit[role=\"button\"]"},
      {{"aria/[role=\"button\"]"}, 0, "{ role: \"button\" }", "aria/[role=\"button\"]"},
      {{"aria/Save"}, 0, "{ name: \"Save\" }", "aria/Save"},
      {{"aria/x"}, 0, "{ name: \"x\" }", "aria/x"},
      {{"aria/Cancel[role=\"\"]"}, 0, "{ role: \"\", name: \"Cancel\" }", "aria/Cancel[role=\"\"]"},
      {{"aria/a[role=\"x\"] b[role=\"y\"]"},
       0,
       "{ role: \"y\", name: \"a[role=\\\"x\\\"] b\" }",
       "aria/a[role=\"x\"] b[role=\"y\"]"},
      // The marker's own quote closes it: no role, and no slice past the end.
      {{"aria/[role=\"]"}, 0, "{ name: \"[role=\\\"]\" }", "aria/[role=\"]"},
      {{"aria/Go[role=\"]"}, 0, "{ name: \"Go[role=\\\"]\" }", "aria/Go[role=\"]"},
      {{"aria/"}, 5, "{ css: \"aria/\" }", "aria/"},
      {{"text/Buy now"}, 1, "{ text: \"Buy now\" }", "text/Buy now"},
      {{"text/"}, 1, "{ text: \"\" }", "text/"},
      {{"xpath/"}, 3, "{ xpath: \"\" }", "xpath/"},
      {{"xpath///div[@id=\"a\"]"}, 3, "{ xpath: \"//div[@id=\\\"a\\\"]\" }", "xpath///div[@id=\"a\"]"},
      {{"pierce/#send"}, 3, "{ pierce: \"#send\" }", "pierce/#send"},
      {{"iframe", "pierce/#send"}, 4, "{ pierce: \"#send\" }", "iframe >> pierce/#send"},
      {{"#host", "#inner"}, 4, "{ pierce: \"#inner\" }", "#host >> #inner"},
      {{"#a"}, 2, "{ css: \"#a\" }", "#a"},
      {{"aria"}, 2, "{ css: \"aria\" }", "aria"},
      {{"xpath"}, 2, "{ css: \"xpath\" }", "xpath"},
      {{"pierce"}, 2, "{ css: \"pierce\" }", "pierce"},
      {{"Text/x"}, 2, "{ css: \"Text/x\" }", "Text/x"},
      {{"input\n\t\x01"}, 2, "{ css: \"input\\n\\t\\u0001\" }", "input\n\t\x01"},
  };
  for (const Case& c : cases) {
    const ConvertedSelector converted = convert_recorder_selector(c.parts);
    EXPECT_EQ(converted.rank, c.rank) << c.source;
    EXPECT_EQ(render_selector(converted.selector), c.text) << c.source;
    EXPECT_EQ(converted.source, c.source);
  }
}

TEST(RenderSelector, EmptyRoleNameAndFields) {
  // With neither role nor name set the braces stay, with two spaces between them.
  EXPECT_EQ(render_selector(RoleNameSelector{}), "{  }");
  FieldsSelector fields;
  fields.window = "Main";
  fields.role = "button";
  fields.automationId = "ok";
  // The output order is fixed by the renderer: window was assigned first but is written last.
  EXPECT_EQ(render_selector(fields), "{ role: \"button\", automationId: \"ok\", window: \"Main\" }");
}

TEST(ChooseStepSelector, PreferenceThenRecordingOrder) {
  struct Case {
    const char* name;
    Json selectors;
    std::optional<std::string> chosen;
    std::vector<std::string> alternatives;
  };
  // Ranks decide first: xpath//a, #a and text/A have ranks 3, 2 and 1, so the result is the
  // reverse of the recording. Where ranks tie, as with #a and #b, the recorded order must hold.
  const Case cases[] = {
      {"aria beats css", Json::parse(R"([["#buy"], ["aria/Buy"]])"), "aria/Buy", {"#buy"}},
      {"equal ranks keep their order", Json::parse(R"([["#a"], ["#b"]])"), "#a", {"#b"}},
      {"text beats css, css beats xpath",
       Json::parse(R"([["xpath//a"], ["#a"], ["text/A"]])"),
       "text/A",
       {"#a", "xpath//a"}},
      {"a lone string is one part", Json::parse(R"(["#a", ["iframe", "#b"]])"), "#a", {"iframe >> #b"}},
      {"non-strings skipped", Json::parse(R"([[1, "#a", null], 5, {"x": 1}])"), "#a", {}},
      {"empty array", Json::array(), std::nullopt, {}},
      {"array of empty arrays", Json::parse("[[], []]"), std::nullopt, {}},
      {"array of numbers", Json::parse("[1, 2]"), std::nullopt, {}},
      {"not an array", Json("#a"), std::nullopt, {}},
  };
  for (const Case& c : cases) {
    auto chosen = choose_step_selector(Json{{"selectors", c.selectors}});
    // Comparing presence first makes both dereferences below valid: past the continue, the result
    // and the expected value are both set.
    ASSERT_EQ(chosen.has_value(), c.chosen.has_value()) << c.name;
    if (!chosen) continue;
    EXPECT_EQ(chosen->chosen.source, *c.chosen) << c.name;
    std::vector<std::string> alternatives;
    for (const auto& a : chosen->alternatives) alternatives.push_back(a.source);
    EXPECT_EQ(alternatives, c.alternatives) << c.name;
  }
  // A step that is an array, not an object, has no selectors member and must give nullopt.
  EXPECT_FALSE(choose_step_selector(Json::array()));
}

}  // namespace
}  // namespace wick
