/*
 * Feeds recordings to import_chrome_recording and compares the file, script lines, warnings and
 * typed values with exact expectations. Most tests are tables of small step lists that go through
 * expect_import_cases, which strips the lines and warnings common to them and compares the rest in
 * full. Script text is not cut out of the TOML by hand: loaded_journey reads the file back through
 * the spec check, so each such test also shows that the file loads. Successful imports need the
 * engine module, because the import returns an error without it.
 */
#include "journey/chrome_import.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "checks/spec_file.h"
#include "core/json.h"
#include "core/json_text.h"

namespace wick {
namespace {

// Binary mode keeps the bytes as stored, which the byte-for-byte comparison with the expected file
// relies on. A file that cannot be opened gives an empty string rather than a failure here.
std::string read_testdata(const std::string& name) {
  std::ifstream in(std::string(WICK_SOURCE_DIR) + "/src/journey/testdata/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Interval and selector stay unset, so tests that use these options see the default interval and
// the warning about the default selector.
ChromeImportOptions options(std::string name = "checkout") {
  return ChromeImportOptions{std::move(name), "web-team", std::nullopt, std::nullopt};
}

ChromeImport import_ok(const Json& recording, const ChromeImportOptions& o = options()) {
  auto result = import_chrome_recording(o, recording);
  // The streamed message is evaluated only when the expectation fails, so error() is not called on
  // a success.
  EXPECT_TRUE(result) << result.error().to_string();
  // EXPECT_TRUE does not leave the function, and ASSERT_TRUE cannot be used where a value is
  // returned. An empty import is handed back so that the failed test can go on.
  if (!result) return {};
  return std::move(result).value();
}

// The Journey of an imported file, read back through the spec check.
Journey loaded_journey(const ChromeImport& imported) {
  auto loaded = load_spec_file(imported.path, imported.file);
  // A refusal is recorded as a test failure together with the file text, and the caller continues
  // with a default Journey.
  if (!std::holds_alternative<SpecFile>(loaded)) {
    ADD_FAILURE() << "the spec check refused " << imported.file;
    return {};
  }
  return std::get<Journey>(std::get<SpecFile>(loaded).document.spec);
}

std::vector<std::string> script_lines(const ChromeImport& imported) {
  std::vector<std::string> lines;
  std::istringstream in(loaded_journey(imported).script);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The fixed texts are spelled out again here rather than shared with the importer. A change of
// wording has to be made in both places, and the comparisons of whole lists fail until it is.
const std::string kAssertions =
    "the recording has no assertions: a waitFor on the last page's main heading was added; name it and add "
    "assertions";
// Expects the hosts already joined with ", " in sorted order, as the importer's set delivers them.
std::string hosts_warning(const std::string& hosts) {
  return "allowHosts lists the recorded pages' hosts (" + hosts +
         "): add the hosts their scripts, styles and APIs load from; a run lists the requests it blocked in its "
         "output";
}
const std::string kSelectorDefault =
    "selector defaults to matchLabels role=synthetic-runner: adjust it to the runners that should run this journey";
const std::string kAssertionsTodo =
    "// TODO(import): recordings contain no assertions; name the main heading and assert what this journey proves";
const std::string kHeadingWait = "app.waitFor({ role: \"heading\" });";

// Covers a complete recording from JSON text to finished file, where the tables below each look at
// a few steps only.
TEST(ChromeImport, RealRecordingBecomesACheckedJourneyFile) {
  const std::string source = read_testdata("checkout_recording.json");
  const auto recording = parse_json(source);
  ASSERT_TRUE(recording);
  const ChromeImport imported = import_ok(*recording);
  EXPECT_EQ(imported.path, "journeys/checkout.toml");
  // Pins the whole file including layout and key order, so a change in the canonical writer shows
  // up here as well.
  EXPECT_EQ(imported.file, read_testdata("checkout_journey.toml"));
  const Journey journey = loaded_journey(imported);
  ASSERT_TRUE(journey.browser);
  // The first navigate only sets the start URL; hosts come from every step
  // in browser form, the consumed keyUp's url excepted.
  EXPECT_EQ(journey.browser->startUrl, "https://Shop.Example.com/");
  // The order is by byte value: '[' is 5B and comes before 'l' and 's'. The host of the start URL
  // is listed in lower case although startUrl keeps its capitals.
  EXPECT_EQ(journey.browser->allowHosts,
            (std::vector<std::string>{"[::1]", "login.xn--bcher-kva.example", "shop.example.com"}));
  ASSERT_TRUE(journey.browser->viewport);
  EXPECT_EQ(journey.browser->viewport->width, 1280u);
  // Step warnings come first in step order, then the three that close this import. Step 8 shows
  // the order within one step: the selector is judged before the wait conditions.
  EXPECT_EQ(imported.warnings,
            (std::vector<std::string>{
                "step 5: password value dropped; the script fills app.secret(\"password\")",
                "step 8: only an XPath or pierce selector ({ xpath: \"//h1\" }); prefer a role and name",
                "step 8: waitForElement conditions not converted (operator, count)",
                "step 9: runs in another frame or target",
                "step 12: scroll is not converted",
                kAssertions,
                hosts_warning("[::1], login.xn--bcher-kva.example, shop.example.com"),
                kSelectorDefault,
            }));
  EXPECT_EQ(imported.dropped_passwords, 1u);
  // The recording has a password input as well, but only values typed as literals are listed,
  // which leaves one.
  ASSERT_EQ(imported.typed_values.size(), 1u);
  // The length counts code points, not bytes: "me", a tab, "example", a dot and "çom" make 2 + 1 +
  // 7 + 1 + 3 = 14, though the ç takes two bytes.
  EXPECT_EQ(typed_value_json(imported.typed_values[0]),
            Json::parse(R"({"line": 10, "selector": "{ name: \"Email\" }", "length": 14})"));
  const auto lines = script_lines(imported);
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[9], "app.fill({ name: \"Email\" }, \"me\\texample.çom\");");
  EXPECT_EQ(imported.file.find("hunter2"), std::string::npos);
  EXPECT_EQ(imported.file.find("keyup-is-consumed"), std::string::npos);
}

// Rows are filled by position, so a row may leave out hosts, the last member, when app.example is
// the only host it expects.
struct ImportCase {
  const char* name;
  Json steps;
  std::vector<std::string> lines;     // the script's lines after the header
  std::vector<std::string> warnings;  // the step warnings, before the fixed three
  std::string hosts = "app.example";
};

Json navigate(const std::string& url) { return Json{{"type", "navigate"}, {"url", url}}; }

// Has a url and no asserted title, so its step is named "app.example/home". As the first navigate
// in a row it supplies the start URL and produces a marker without an app.navigate call.
const Json kHome = navigate("https://app.example/home");

// Takes the common parts off both ends and compares what is left exactly, so a surplus line or
// warning fails a row just like an absent one.
void expect_import_cases(const std::vector<ImportCase>& cases) {
  for (const ImportCase& c : cases) {
    const ChromeImport imported = import_ok(Json{{"title", "t"}, {"steps", c.steps}});
    const std::string script = loaded_journey(imported).script;
    // Exactly one newline ends the script, also after its trip through TOML.
    EXPECT_TRUE(script.ends_with("\n") && !script.ends_with("\n\n")) << c.name;
    auto lines = script_lines(imported);
    // Protects the indexing and iterator arithmetic below: with three lines the range from begin()
    // + 1 to end() - 2 is empty, with fewer it would be invalid. A failure here leaves the
    // function, so later rows are not run.
    ASSERT_GE(lines.size(), 3u) << c.name;
    EXPECT_EQ(lines.front(), "// Imported from Chrome Recorder: \"t\"") << c.name;
    EXPECT_EQ(lines[lines.size() - 2], kAssertionsTodo) << c.name;
    EXPECT_EQ(lines.back(), kHeadingWait) << c.name;
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end() - 2), c.lines) << c.name;
    auto warnings = c.warnings;
    warnings.push_back(kAssertions);
    warnings.push_back(hosts_warning(c.hosts));
    warnings.push_back(kSelectorDefault);
    // The list is compared as a whole, so a row also fails if the script check adds a warning of
    // its own.
    EXPECT_EQ(imported.warnings, warnings) << c.name;
  }
}

// Looks at the start URL rule, the numbering of step names and the choice of a page's name.
TEST(ChromeImport, NavigationAndStepMarkers) {
  // Three visits to one page give a bare marker, then "(2)" and "(3)", each with a call. Titles
  // "Home", "Home" and "Home (2)" end as "Home", "Home (2)" and "Home (2)", because counting goes
  // by the title. The url 5 is no string, so that step becomes a note and the next navigate
  // supplies the start URL. In the last row the event of type "other" is passed over and " Home "
  // is trimmed.
  expect_import_cases({
      {"only a navigate", Json::array({kHome}), {"", "app.step(\"app.example/home\");"}, {}},
      {"the same page again is counted",
       Json::array({kHome, kHome, kHome}),
       {"", "app.step(\"app.example/home\");", "", "app.step(\"app.example/home (2)\");",
        "app.navigate(\"https://app.example/home\");", "", "app.step(\"app.example/home (3)\");",
        "app.navigate(\"https://app.example/home\");"},
       {}},
      {"a numbered name is not counted as one",
       Json::array({Json{{"type", "navigate"},
                         {"url", "https://app.example/a"},
                         {"assertedEvents", {{{"type", "navigation"}, {"title", "Home"}}}}},
                    Json{{"type", "navigate"},
                         {"url", "https://app.example/b"},
                         {"assertedEvents", {{{"type", "navigation"}, {"title", "Home"}}}}},
                    Json{{"type", "navigate"},
                         {"url", "https://app.example/c"},
                         {"assertedEvents", {{{"type", "navigation"}, {"title", "Home (2)"}}}}}}),
       {"", "app.step(\"Home\");", "", "app.step(\"Home (2)\");", "app.navigate(\"https://app.example/b\");", "",
        "app.step(\"Home (2)\");", "app.navigate(\"https://app.example/c\");"},
       {}},
      {"navigate without url",
       Json::array({Json{{"type", "navigate"}, {"url", 5}}, kHome}),
       {"// TODO(import): {\"type\":\"navigate\",\"url\":5}", "", "app.step(\"app.example/home\");"},
       {"step 1: navigate without url"}},
      {"a navigate in a frame is converted",
       Json::array({Json{{"type", "navigate"}, {"url", "https://app.example/"}, {"frame", {1}}}}),
       {"", "app.step(\"app.example/\");"},
       {}},
      {"a url without a host adds none", Json::array({navigate("https://")}), {"", "app.step(\"https://\");"}, {}, ""},
      {"the asserted title names the page",
       Json::array({Json{
           {"type", "navigate"},
           {"url", "https://app.example/"},
           {"assertedEvents", {{{"type", "other"}, {"title", "No"}}, {{"type", "navigation"}, {"title", " Home "}}}}}}),
       {"", "app.step(\"Home\");"},
       {}},
  });
}

// Covers the steps that need a selector: how the call is written, which warnings accompany it, and
// when the step is only noted.
TEST(ChromeImport, SelectorSteps) {
  // Selectors are a list of alternatives, each itself a list of strings; this is one alternative
  // with one part.
  const Json css = Json::array({Json::array({"#buy"})});
  // Json::array is spelled out where braces would mislead: the JSON library reads a list made only
  // of pairs that start with a string as an object, so {{"iframe", "pierce/#send"}} would become
  // one member. Next to {"xpath///b"}, which is no pair, the same braces stay an array. In that
  // row the XPath is chosen and the path through the frame appears as "iframe >> pierce/#send" in
  // the comment. The row with url "" expects a step named "page" and no wait after it.
  expect_import_cases({
      {"input before the first navigation, warned once",
       Json::array({Json{{"type", "click"}, {"selectors", css}}, Json{{"type", "click"}, {"selectors", css}}, kHome}),
       {"app.click({ css: \"#buy\" });", "app.click({ css: \"#buy\" });", "", "app.step(\"app.example/home\");"},
       {"step 1: input before the first navigation"}},
      {"no selector",
       Json::array({kHome, Json{{"type", "click"}, {"selectors", Json::array({Json::array()})}}}),
       {"", "app.step(\"app.example/home\");", "// TODO(import): {\"selectors\":[[]],\"type\":\"click\"}"},
       {"step 2: no selector"}},
      {"hidden wait with conditions",
       Json::array({kHome, Json{{"type", "waitForElement"}, {"selectors", css}, {"visible", false}, {"count", 2}}}),
       {"", "app.step(\"app.example/home\");", "app.waitFor({ css: \"#buy\" }, { state: \"hidden\" });",
        "// TODO(import): conditions not converted: count"},
       {"step 2: waitForElement conditions not converted (count)"}},
      {"visible wait",
       Json::array({kHome, Json{{"type", "waitForElement"}, {"selectors", css}, {"visible", true}}}),
       {"", "app.step(\"app.example/home\");", "app.waitFor({ css: \"#buy\" });"},
       {}},
      {"target main and an empty frame are the page itself",
       Json::array({kHome, Json{{"type", "click"}, {"selectors", css}, {"target", "main"}, {"frame", Json::array()}}}),
       {"", "app.step(\"app.example/home\");", "app.click({ css: \"#buy\" });"},
       {}},
      {"a double click",
       Json::array({kHome, Json{{"type", "doubleClick"}, {"selectors", css}}}),
       {"", "app.step(\"app.example/home\");", "app.click({ css: \"#buy\" }, { count: 2 });"},
       {}},
      {"a bare aria prefix is warned like an XPath selector",
       Json::array({kHome, Json{{"type", "click"}, {"selectors", {{"aria/"}}}}}),
       {"", "app.step(\"app.example/home\");", "app.click({ css: \"aria/\" });"},
       {"step 2: only an XPath or pierce selector ({ css: \"aria/\" }); prefer a role and name"}},
      {"a selector through a frame is warned, and loses to XPath",
       Json::array({kHome,
                    Json{{"type", "click"}, {"selectors", Json::array({Json::array({"iframe", "pierce/#send"})})}},
                    Json{{"type", "click"}, {"selectors", {{"iframe", "pierce/#send"}, {"xpath///b"}}}}}),
       {"", "app.step(\"app.example/home\");", "app.click({ pierce: \"#send\" });",
        "// alternatives: iframe >> pierce/#send", "app.click({ xpath: \"//b\" });"},
       {"step 2: only an XPath or pierce selector ({ pierce: \"#send\" }); prefer a role and name",
        "step 3: only an XPath or pierce selector ({ xpath: \"//b\" }); prefer a role and name"}},
      {"a click in a frame",
       Json::array({kHome, Json{{"type", "click"}, {"selectors", css}, {"frame", {0}}}}),
       {"", "app.step(\"app.example/home\");",
        "// TODO(import): {\"frame\":[0],\"selectors\":[[\"#buy\"]],\"type\":\"click\"}"},
       {"step 2: runs in another frame or target"}},
      {"another target",
       Json::array({kHome, Json{{"type", "click"}, {"selectors", css}, {"target", "popup"}}}),
       {"", "app.step(\"app.example/home\");",
        "// TODO(import): {\"selectors\":[[\"#buy\"]],\"target\":\"popup\",\"type\":\"click\"}"},
       {"step 2: runs in another frame or target"}},
      {"a click that opens a page waits for it",
       Json::array({kHome, Json{{"type", "click"},
                                {"selectors", css},
                                {"assertedEvents", {{{"type", "navigation"}, {"url", "https://pay.example/x"}}}}}}),
       {"", "app.step(\"app.example/home\");", "app.click({ css: \"#buy\" });", "", "app.step(\"pay.example/x\");",
        "app.waitFor({ url: \"https://pay.example/x\" });"},
       {},
       "app.example, pay.example"},
      {"a navigation without url waits for nothing",
       Json::array(
           {kHome,
            Json{{"type", "click"}, {"selectors", css}, {"assertedEvents", {{{"type", "navigation"}, {"url", ""}}}}}}),
       {"", "app.step(\"app.example/home\");", "app.click({ css: \"#buy\" });", "", "app.step(\"page\");"},
       {}},
  });
}

// Every row contains the value "s3cret", and no expected line or warning repeats it, whether the
// step is converted or noted.
TEST(ChromeImport, Passwords) {
  // The capital Ñ matters: lower-casing ASCII letters alone would leave it as it is, and
  // "contraseña" would not be found.
  const Json password = Json::array({Json::array({"aria/CONTRASEÑA"})});
  expect_import_cases({
      {"a capital password word",
       Json::array({kHome, Json{{"type", "change"}, {"selectors", password}, {"value", "s3cret"}}}),
       {"", "app.step(\"app.example/home\");",
        "// TODO(import): the recorded password was dropped; name its Secret in spec.secrets: password = { "
        "secretRef = \"\u2026\" }",
        "app.fill({ name: \"CONTRASEÑA\" }, app.secret(\"password\"));"},
       {"step 2: password value dropped; the script fills app.secret(\"password\")"}},
      {"a password field's note leaves the value out",
       Json::array({kHome, Json{{"type", "change"}, {"selectors", password}, {"value", "s3cret"}, {"frame", {0}}}}),
       {"", "app.step(\"app.example/home\");",
        "// TODO(import): {\"frame\":[0],\"selectors\":[[\"aria/CONTRASEÑA\"]],\"type\":\"change\"}"},
       {"step 2: runs in another frame or target"}},
      {"the words are searched in the selectors' JSON text",
       Json::array({kHome, Json{{"type", "change"}, {"selectors", {{{{"label", "Pwd"}}}}}, {"value", "s3cret"}}}),
       {"", "app.step(\"app.example/home\");",
        "// TODO(import): {\"selectors\":[[{\"label\":\"Pwd\"}]],\"type\":\"change\"}"},
       {"step 2: no selector"}},
  });
}

// A press needs a keyDown directly followed by a keyUp with the same key; the rows vary one
// condition at a time.
TEST(ChromeImport, KeyPresses) {
  const Json down = Json{{"type", "keyDown"}, {"key", "Tab"}};
  // The url is there to be ignored: the first row expects app.example as the only host, although
  // this step names another.
  const Json up = Json{{"type", "keyUp"}, {"key", "Tab"}, {"url", "https://ignored.example/"}};
  // When the keyUp carries the asserted navigation, its host joins the list and the wait follows
  // the press. When the keys differ, or both are absent, nothing is consumed: the keyDown is noted
  // as step 2 and the keyUp is visited separately and noted as step 3.
  expect_import_cases({
      {"a pair is one press and consumes the keyUp",
       Json::array({kHome, down, up}),
       {"", "app.step(\"app.example/home\");", "app.press(\"Tab\");"},
       {}},
      {"the keyUp's navigation serves the pair",
       Json::array({kHome, down,
                    Json{{"type", "keyUp"},
                         {"key", "Tab"},
                         {"assertedEvents", {{{"type", "navigation"}, {"url", "https://next.example/"}}}}}}),
       {"", "app.step(\"app.example/home\");", "app.press(\"Tab\");", "", "app.step(\"next.example/\");",
        "app.waitFor({ url: \"https://next.example/\" });"},
       {},
       "app.example, next.example"},
      {"keyDown as the last step",
       Json::array({kHome, down}),
       {"", "app.step(\"app.example/home\");", "// TODO(import): {\"key\":\"Tab\",\"type\":\"keyDown\"}"},
       {"step 2: keyDown without a matching keyUp"}},
      {"keyUp with another key",
       Json::array({kHome, down, Json{{"type", "keyUp"}, {"key", "Enter"}}}),
       {"", "app.step(\"app.example/home\");", "// TODO(import): {\"key\":\"Tab\",\"type\":\"keyDown\"}",
        "// TODO(import): {\"key\":\"Enter\",\"type\":\"keyUp\"}"},
       {"step 2: keyDown without a matching keyUp", "step 3: keyUp is not converted"}},
      {"empty keys never pair",
       Json::array({kHome, Json{{"type", "keyDown"}}, Json{{"type", "keyUp"}}}),
       {"", "app.step(\"app.example/home\");", "// TODO(import): {\"type\":\"keyDown\"}",
        "// TODO(import): {\"type\":\"keyUp\"}"},
       {"step 2: keyDown without a matching keyUp", "step 3: keyUp is not converted"}},
  });
}

TEST(ChromeImport, OtherSteps) {
  expect_import_cases({
      {"a step without type, keys sorted",
       Json::array({kHome, Json{{"z", 1}, {"a", {{"y", 2}, {"b", 3}}}}}),
       {"", "app.step(\"app.example/home\");", "// TODO(import): {\"a\":{\"b\":3,\"y\":2},\"z\":1}"},
       {"step 2: this step is not converted"}},
      {"a step that is no object",
       Json::array({kHome, 5}),
       {"", "app.step(\"app.example/home\");", "// TODO(import): 5"},
       {"step 2: this step is not converted"}},
      {"viewports without a size",
       Json::array({kHome, Json{{"type", "setViewport"}, {"width", 0}, {"height", 5}},
                    Json{{"type", "setViewport"}, {"width", -5}, {"height", 5}},
                    Json{{"type", "setViewport"}, {"width", 2.5}, {"height", 5}},
                    Json{{"type", "setViewport"}, {"width", 5}}}),
       {"", "app.step(\"app.example/home\");", "// TODO(import): {\"height\":5,\"type\":\"setViewport\",\"width\":0}",
        "// TODO(import): {\"height\":5,\"type\":\"setViewport\",\"width\":-5}",
        "// TODO(import): {\"height\":5,\"type\":\"setViewport\",\"width\":2.5}",
        "// TODO(import): {\"type\":\"setViewport\",\"width\":5}"},
       {"step 2: viewport without size", "step 3: viewport without size", "step 4: viewport without size",
        "step 5: viewport without size"}},
  });
}

// Reads the viewport back from the finished spec, which the script comparisons of the other tables
// cannot see.
TEST(ChromeImport, ViewportFromSizedStepsOnly) {
  const Json sized = Json{{"type", "setViewport"}, {"width", 800}, {"height", 600}};
  const Json larger = Json{{"type", "setViewport"}, {"width", 1024}, {"height", 768}};
  const Json unsized = Json{{"type", "setViewport"}, {"width", 0}, {"height", 600}};
  struct ViewportCase {
    const char* name;
    Json steps;
    // No value means that the spec must have no viewport at all, not one of size zero.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> viewport;
  };
  // Two rows put the sized step before the first navigate, so a viewport does not depend on a
  // start URL being known.
  const ViewportCase cases[] = {
      {"none sized", Json::array({kHome, unsized, Json{{"type", "setViewport"}, {"height", 5}}}), std::nullopt},
      {"a later unsized step keeps the size", Json::array({sized, kHome, unsized}), std::pair{800u, 600u}},
      {"a later sized step replaces it", Json::array({sized, kHome, larger}), std::pair{1024u, 768u}},
  };
  for (const ViewportCase& c : cases) {
    // These recordings have no title, which import_ok accepts like any other.
    const Journey journey = loaded_journey(import_ok(Json{{"steps", c.steps}}));
    ASSERT_TRUE(journey.browser) << c.name;
    // Has to stop the test on a mismatch, since the lines below dereference both optionals.
    ASSERT_EQ(journey.browser->viewport.has_value(), c.viewport.has_value()) << c.name;
    if (!c.viewport) continue;
    EXPECT_EQ(journey.browser->viewport->width, c.viewport->first) << c.name;
    EXPECT_EQ(journey.browser->viewport->height, c.viewport->second) << c.name;
  }
}

TEST(ChromeImport, NoHostGivesAnEmptyAllowList) {
  const ChromeImport imported = import_ok(Json{{"steps", {navigate("https://")}}});
  const Journey journey = loaded_journey(imported);
  ASSERT_TRUE(journey.browser);
  EXPECT_TRUE(journey.browser->allowHosts.empty());
  // The loaded journey alone could not tell an empty list from an absent key, so the file text is
  // searched for the written form.
  EXPECT_NE(imported.file.find("allowHosts = []"), std::string::npos) << imported.file;
}

// Recorded text enters comments in three places, and each gets its own call so that a failure
// shows which one broke: fetch(1) in a noted step, fetch(2) in a selector alternative and fetch(3)
// in the title.
TEST(ChromeImport, RecordedTextNeverEndsAComment) {
  // Each of these ends a line comment in JavaScript; raw, the rest of the
  // line would run as code.
  for (const std::string terminator : {"\r", "\n", "\u2028", "\u2029"}) {
    // The click has two selectors so that the unchosen "#b" ends up in the alternatives comment.
    // That comment is joined from plain text without JSON quoting, so even "\n" has to be escaped
    // by the comment writer itself.
    const Json steps =
        Json::array({kHome, Json{{"type", "hover"}, {"label", "x" + terminator + "fetch(1)"}},
                     Json{{"type", "click"}, {"selectors", {{"#a"}, {"#b" + terminator + "fetch(2)"}}}}});
    const ChromeImport imported = import_ok(Json{{"title", "t" + terminator + "fetch(3)"}, {"steps", steps}});
    const std::string script = loaded_journey(imported).script;
    // "\n" is left out of this search because it separates the script's own lines. If one got
    // through, the following lines would shift and the checks at fixed indexes would fail.
    for (const std::string raw : {"\r", "\u2028", "\u2029"}) EXPECT_EQ(script.find(raw), std::string::npos);
    const auto lines = script_lines(imported);
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[0].rfind("// Imported from Chrome Recorder: \"t\\", 0), 0u) << lines[0];
    EXPECT_EQ(lines[3].rfind("// TODO(import): {\"label\":\"x\\", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4].rfind("// alternatives: #b\\", 0), 0u) << lines[4];
    // A complaint from the script check would arrive as a warning with this prefix, and none is
    // expected for these scripts.
    for (const auto& w : imported.warnings) EXPECT_EQ(w.rfind("script check", 0), std::string::npos) << w;
  }
}

// Leaves the title out and types one value with a tab and a non-ASCII letter.
TEST(ChromeImport, TitleAndTypedValues) {
  const Json steps = Json::array({kHome, Json{{"type", "change"}, {"selectors", {{"#q"}}}, {"value", "a\tü"}}});
  ChromeImport imported = import_ok(Json{{"steps", steps}});
  auto lines = script_lines(imported);
  // The header line is written even without a title, with an empty literal, whereas the
  // description is dropped from the metadata.
  EXPECT_EQ(lines[0], "// Imported from Chrome Recorder: \"\"");
  EXPECT_EQ(lines[3], "app.fill({ css: \"#q\" }, \"a\\tü\");");
  EXPECT_EQ(imported.file.find("description"), std::string::npos);
  ASSERT_EQ(imported.typed_values.size(), 1u);
  EXPECT_EQ(imported.typed_values[0].line, 4u);
  // "a", the tab and "ü" are three code points in four bytes.
  EXPECT_EQ(imported.typed_values[0].length, 3u);
  EXPECT_EQ(imported.typed_values[0].selector, "{ css: \"#q\" }");
}

// The name has a dot, a hyphen and a digit, and reaches the path unchanged.
TEST(ChromeImport, OptionsReachTheDocument) {
  ChromeImportOptions o = options("shop.checkout-1");
  o.interval = "10m";
  o.selector = Json{{"matchLabels", {{"site", "eu"}}}};
  const ChromeImport imported = import_ok(Json{{"title", "T"}, {"steps", {kHome}}}, o);
  EXPECT_EQ(imported.path, "journeys/shop.checkout-1.toml");
  const Journey journey = loaded_journey(imported);
  EXPECT_EQ(journey.interval, "10m");
  // Checks the written TOML, where the nested selector appears as inline tables.
  EXPECT_NE(imported.file.find("selector = { matchLabels = { site = \"eu\" } }"), std::string::npos) << imported.file;
  // With a selector given, the third closing warning about the default must not appear.
  EXPECT_EQ(imported.warnings, (std::vector<std::string>{kAssertions, hosts_warning("app.example")}));
}

// Each row must fail with the right kind and the complete message, which fixes both the prefix and
// the cause.
TEST(ChromeImport, Failures) {
  struct FailCase {
    const char* name;
    ChromeImportOptions options;
    Json recording;
    ChromeImportError::Kind kind;
    std::string message;
  };
  const Json home_only = Json{{"steps", {kHome}}};
  ChromeImportOptions bad_interval = options();
  // The importer passes the interval on as it is, so this error comes from the spec check at the
  // end.
  bad_interval.interval = "soon";
  ChromeImportOptions null_selector = options();
  // A null is legal JSON but has no TOML form, so the import must stop before the file is written.
  null_selector.selector = Json{{"matchLabels", nullptr}};
  // The first row passes a null recording along with a bad name and expects the name error, which
  // shows that the name is checked first. In "steps not an array" the braces build an object, not
  // a list with one step. The row "no navigate converted" has a host and two steps, but neither
  // gives a start URL. The width 18446744073709551615 fits an unsigned 64-bit number and exceeds
  // the signed range TOML integers have here.
  const FailCase cases[] = {
      {"upper-case name", options("Checkout"), Json(), ChromeImportError::Kind::Journey,
       "invalid journey: invalid journey name Checkout"},
      {"underscore in the name", options("check_out"), home_only, ChromeImportError::Kind::Journey,
       "invalid journey: invalid journey name check_out"},
      {"no steps", options(), Json{{"title", "x"}}, ChromeImportError::Kind::Recording, "invalid recording: no steps"},
      {"steps not an array", options(), Json{{"steps", {{"type", "navigate"}}}}, ChromeImportError::Kind::Recording,
       "invalid recording: no steps"},
      {"recording not an object", options(), Json::array({kHome}), ChromeImportError::Kind::Recording,
       "invalid recording: no steps"},
      {"empty steps", options(), Json{{"steps", Json::array()}}, ChromeImportError::Kind::Recording,
       "invalid recording: the recording has no navigate step"},
      {"no navigate converted", options(),
       Json{{"steps", {Json{{"type", "navigate"}}, Json{{"type", "click"}, {"url", "https://a.example/"}}}}},
       ChromeImportError::Kind::Recording, "invalid recording: the recording has no navigate step"},
      {"interval not a duration", bad_interval, home_only, ChromeImportError::Kind::Journey,
       "invalid journey: invalid duration \"soon\""},
      {"start URL not http", options(), Json{{"steps", {navigate("ftp://files.example/")}}},
       ChromeImportError::Kind::Journey, "invalid journey: startUrl must be an http(s) URL"},
      {"viewport beyond TOML integers", options(),
       Json{{"steps", {kHome, {{"type", "setViewport"}, {"width", 18446744073709551615u}, {"height", 1}}}}},
       ChromeImportError::Kind::Journey, "invalid journey: u64 value was too large"},
      {"a selector TOML cannot hold", null_selector, home_only, ChromeImportError::Kind::Journey,
       "invalid journey: null has no TOML form"},
  };
  for (const FailCase& c : cases) {
    auto result = import_chrome_recording(c.options, c.recording);
    ASSERT_FALSE(result) << c.name;
    // The pointer is null if the error has a cause of another type, so it is asserted before
    // kind() is read through it.
    const auto* cause = result.error().cause<ChromeImportError>();
    ASSERT_NE(cause, nullptr) << c.name;
    EXPECT_EQ(cause->kind(), c.kind) << c.name;
    EXPECT_EQ(result.error().to_string(), c.message) << c.name;
  }
}

}  // namespace
}  // namespace wick
