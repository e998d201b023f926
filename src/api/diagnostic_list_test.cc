/*
 * Checks the lenient reading of diagnostics. Parsed JSON goes through parse_diagnostics, and the
 * tests compare the elements that read, and the label, reason and surviving members of those that
 * do not. They cover a mixed list, single broken elements in either form, and values that are not
 * a list at all.
 */
#include "api/diagnostic_list.h"

#include <gtest/gtest.h>

#include "core/json.h"

namespace wick {
namespace {

TEST(ParseDiagnostics, KeepsWhatDoesNotReadAside) {
  // Elements 1 and 4 read, one by name and one by position. Element 2 lacks message, element 3 is
  // a number, and element 5 writes "Error" with a capital, which matches no severity name.
  const Json value = Json::parse(R"([
    {"level": "spec", "severity": "warning", "code": "a.b", "message": "first"},
    {"level": "spec", "severity": "warning", "code": "a.b"},
    42,
    ["syntax", "error", "c.d", "second", "f.toml"],
    {"level": "spec", "severity": "Error", "code": "a.b", "message": "third"}
  ])");
  const DiagnosticList got = parse_diagnostics(value);
  ASSERT_EQ(got.read.size(), 2u);
  EXPECT_EQ(got.read[0].message, "first");
  EXPECT_EQ(got.read[1].message, "second");
  EXPECT_EQ(got.read[1].file, "f.toml");
  // Labels follow positions in the input, hence 2, 3 and 5 rather than 1, 2 and 3. The last one
  // fails at severity, yet its message is kept, because each member is read independently of the
  // others.
  EXPECT_EQ(got.unreadable, (std::vector<UnreadableDiagnostic>{
                                {"diagnostic 2",
                                 "missing field `message`",
                                 {.level = Level::Spec, .severity = Severity::Warning, .code = "a.b"}},
                                {"diagnostic 3", "invalid type: integer `42`, expected struct Diagnostic", {}},
                                {"diagnostic 5",
                                 "unknown variant `Error`, expected one of `error`, `warning`, `info`",
                                 {.level = Level::Spec, .code = "a.b", .message = "third"}},
                            }));
}

// What an unreadable diagnostic says is kept: each member that reads by its
// own rule, in either form; the others, and the members of a value that is
// neither form, are left out.
TEST(ParseDiagnostics, KeepsTheMembersOfAnUnreadableOneThatRead) {
  struct Case {
    const char* element;
    DiagnosticMembers members;
  };
  // The first row gives an artifact_hash that is missing from the expected members, since
  // DiagnosticMembers does not hold that field. The third row has the largest line a u32 takes,
  // 4294967295, and is unreadable for want of level, code and message. Arrays of 3 and 12 elements
  // fall outside the allowed 4 to 11, but their members are still read by position, and the
  // twelfth element is ignored.
  const Case cases[] = {
      {R"({"level": "sandbox", "severity": "fatal", "code": "plugin.crash", "message": "plugin crashed",
           "host": "web-1", "file": "f.toml", "line": 3, "path": "a.b", "agent_kind": "vector",
           "agent_version": "0.40", "artifact_hash": "h"})",
       {.level = Level::Sandbox,
        .code = "plugin.crash",
        .message = "plugin crashed",
        .file = "f.toml",
        .path = "a.b",
        .line = 3,
        .host = "web-1",
        .agent_kind = "vector",
        .agent_version = "0.40"}},
      {R"({"level": "Spec", "severity": "error", "code": 5, "message": null, "line": -1, "host": 7, "file": null})",
       {.severity = Severity::Error}},
      {R"({"severity": {"error": null}, "line": 4294967295})", {.severity = Severity::Error, .line = 4294967295u}},
      {R"(["syntax", "info", "c.d"])", {.level = Level::Syntax, .severity = Severity::Info, .code = "c.d"}},
      // Shorter than every field, each member read at its own position and
      // none past the last: with 4 or 8 elements the array's storage ends
      // with its last element, so that a sanitizer sees a read past it.
      {R"(["syntax", "info", 5, "m"])", {.level = Level::Syntax, .severity = Severity::Info, .message = "m"}},
      {R"(["syntax", "info", "c.d", 5, "f.toml", null, 3, "web-1"])",
       {.level = Level::Syntax,
        .severity = Severity::Info,
        .code = "c.d",
        .file = "f.toml",
        .line = 3,
        .host = "web-1"}},
      {R"(["syntax", "info", "c.d", "m", null, null, null, null, null, null, null, "extra"])",
       {.level = Level::Syntax, .severity = Severity::Info, .code = "c.d", .message = "m"}},
      {R"("error: disk full")", {}},
      {"7", {}},
  };
  for (const Case& c : cases) {
    // The brackets make the value a list of one. Without them an array row would itself be taken
    // for the list, and an object row for a value that is no list.
    const DiagnosticList got = parse_diagnostics(Json::parse(std::string("[") + c.element + "]"));
    // Guards the index below, and also proves that the element was not accepted.
    ASSERT_EQ(got.unreadable.size(), 1u) << c.element;
    EXPECT_EQ(got.unreadable[0].members, c.members) << c.element;
  }
}

TEST(ParseDiagnostics, NullAndEmptyGiveNoneOtherValuesAreUnreadable) {
  // Null and an empty array both mean that there is nothing to report, so neither leaves an
  // unreadable entry.
  for (const char* text : {"null", "[]"}) {
    const DiagnosticList got = parse_diagnostics(Json::parse(text));
    EXPECT_TRUE(got.read.empty() && got.unreadable.empty()) << text;
  }
  struct Case {
    const char* value;
    const char* reason;
  };
  // The reasons name a sequence, not struct Diagnostic, because the whole value is refused before
  // any element is looked at.
  const Case cases[] = {{"{}", "invalid type: map, expected a sequence"},
                        {R"("x")", "invalid type: string \"x\", expected a sequence"},
                        {"false", "invalid type: boolean `false`, expected a sequence"}};
  for (const Case& c : cases) {
    const DiagnosticList got = parse_diagnostics(Json::parse(c.value));
    EXPECT_TRUE(got.read.empty()) << c.value;
    // The label is the plain "diagnostics" without a number, and the members are empty because
    // none of these values holds a known field.
    EXPECT_EQ(got.unreadable, (std::vector<UnreadableDiagnostic>{{"diagnostics", c.reason, {}}})) << c.value;
  }
}

}  // namespace
}  // namespace wick
