#include "api/diagnostic_list.h"

#include <gtest/gtest.h>

#include "core/json.h"

namespace wick {
namespace {

TEST(ParseDiagnostics, KeepsWhatDoesNotReadAside) {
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
  EXPECT_EQ(got.unreadable, (std::vector<UnreadableDiagnostic>{
                                {"diagnostic 2", "missing field `message`"},
                                {"diagnostic 3", "invalid type: integer `42`, expected struct Diagnostic"},
                                {"diagnostic 5", "unknown variant `Error`, expected one of `error`, `warning`, `info`"},
                            }));
}

TEST(ParseDiagnostics, NullAndEmptyGiveNoneOtherValuesAreUnreadable) {
  for (const char* text : {"null", "[]"}) {
    const DiagnosticList got = parse_diagnostics(Json::parse(text));
    EXPECT_TRUE(got.read.empty() && got.unreadable.empty()) << text;
  }
  struct Case {
    const char* value;
    const char* reason;
  };
  const Case cases[] = {{"{}", "invalid type: map, expected a sequence"},
                        {R"("x")", "invalid type: string \"x\", expected a sequence"},
                        {"false", "invalid type: boolean `false`, expected a sequence"}};
  for (const Case& c : cases) {
    const DiagnosticList got = parse_diagnostics(Json::parse(c.value));
    EXPECT_TRUE(got.read.empty()) << c.value;
    EXPECT_EQ(got.unreadable, (std::vector<UnreadableDiagnostic>{{"diagnostics", c.reason}})) << c.value;
  }
}

}  // namespace
}  // namespace wick
