#include "api/diagnostic_list.h"

#include <gtest/gtest.h>

#include "core/json.h"

namespace wick {
namespace {

TEST(ParseDiagnostics, KeepsTheElementsThatRead) {
  const Json value = Json::parse(R"([
    {"level": "spec", "severity": "warning", "code": "a.b", "message": "first"},
    {"level": "spec", "severity": "warning", "code": "a.b"},
    42,
    ["syntax", "error", "c.d", "second", "f.toml"]
  ])");
  const std::vector<Diagnostic> got = parse_diagnostics(value);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message, "first");
  EXPECT_EQ(got[1].message, "second");
  EXPECT_EQ(got[1].file, "f.toml");
}

TEST(ParseDiagnostics, NonArraysGiveNone) {
  for (const char* text : {"null", "{}", R"("x")", "[]"}) {
    EXPECT_TRUE(parse_diagnostics(Json::parse(text)).empty()) << text;
  }
}

}  // namespace
}  // namespace wick
